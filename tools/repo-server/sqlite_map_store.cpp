/*
 * Implements MapStore over SQLite. openSqliteStore creates the file for its owner, switches it to
 * WAL with full sync and creates the tables. It opens one writing connection and four query-only
 * readers. list, find and exists borrow a reader from a pool through Reader, waiting up to a
 * second. insert and remove run on the single writer under m_writeMutex in BEGIN IMMEDIATE
 * transactions. The repo_meta rows last_id and stored_bytes change in the same transaction as each
 * insertion or removal and decide the next number and the byte limit. A reserve file beside the
 * database is given up so deletions can pass on a full disk.
 */
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <iostream>
#include <mutex>
#include <optional>
#include <vector>

#include "map_store.h"

namespace zelt::repo {
namespace {

// The key columns hold each field in the form entryKeyText gives, and their UNIQUE constraint
// allows one entry per vehicle, volume and author in that form. Insertions give the id explicitly.
constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS maps ("
    " id INTEGER PRIMARY KEY AUTOINCREMENT,"
    " author BLOB NOT NULL, vehicle BLOB NOT NULL, note BLOB NOT NULL,"
    " engine_volume BLOB NOT NULL, magic BLOB NOT NULL,"
    " author_key BLOB NOT NULL, vehicle_key BLOB NOT NULL, volume_key BLOB NOT NULL,"
    " password_hash TEXT NOT NULL, image BLOB NOT NULL,"
    " UNIQUE (vehicle_key, volume_key, author_key))";

// One prepared statement, finalised on every path.
class Statement {
 public:
  Statement(sqlite3* db, const char* sql) {
    // On failure m_stmt is left null, so ok() reports it; finalising a null statement does nothing
    // in SQLite.
    if (sqlite3_prepare_v2(db, sql, -1, &m_stmt, nullptr) != SQLITE_OK) {
      m_stmt = nullptr;
    }
  }
  ~Statement() { sqlite3_finalize(m_stmt); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  [[nodiscard]] bool ok() const { return m_stmt != nullptr; }
  [[nodiscard]] sqlite3_stmt* get() const { return m_stmt; }

  bool bindBytes(int index, const void* data, std::size_t size) {
    // A null pointer would bind NULL; an empty value must stay an empty value.
    static const char kNothing = 0;
    // SQLITE_TRANSIENT makes SQLite copy the bytes, so the caller's buffer need not outlive the
    // statement.
    return sqlite3_bind_blob64(m_stmt, index, size == 0 ? &kNothing : data, size, SQLITE_TRANSIENT) ==
           SQLITE_OK;
  }
  // Text is bound as a blob, so the bytes are stored untouched and lookups compare blob with blob,
  // matching how the columns were filled.
  bool bindText(int index, std::string_view text) { return bindBytes(index, text.data(), text.size()); }
  bool bindInt(int index, std::int64_t value) {
    return sqlite3_bind_int64(m_stmt, index, value) == SQLITE_OK;
  }

  [[nodiscard]] std::string columnText(int column) const {
    const auto* data = static_cast<const char*>(sqlite3_column_blob(m_stmt, column));
    const int size = sqlite3_column_bytes(m_stmt, column);
    // SQLite gives a null pointer for an empty value, which becomes an empty string here.
    return data == nullptr ? std::string() : std::string(data, static_cast<std::size_t>(size));
  }
  [[nodiscard]] Bytes columnBytes(int column) const {
    const auto* data = static_cast<const std::uint8_t*>(sqlite3_column_blob(m_stmt, column));
    const int size = sqlite3_column_bytes(m_stmt, column);
    return data == nullptr ? Bytes() : Bytes(data, data + size);
  }

 private:
  sqlite3_stmt* m_stmt = nullptr;
};

// Room kept on the disk for deletions, in a file beside the database: given up when a deletion
// finds the disk full, made again when there is room.
constexpr off_t kReserveBytes = off_t{2} << 20;

void makeReserve(const std::string& path) {
  struct stat st {};
  // A reserve already at full size is left alone, so calling this after every deletion costs one
  // stat.
  if (::stat(path.c_str(), &st) == 0 && st.st_size >= kReserveBytes) {
    return;
  }
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) {
    return;
  }
  // posix_fallocate returns its error number rather than setting errno, and it makes SQLite's
  // later writes find the disk full sooner than a deletion that needs this room.
  const int error = ::posix_fallocate(fd, 0, kReserveBytes);
  ::close(fd);
  if (error != 0) {
    // No room for it now: none at all rather than part of it.
    ::unlink(path.c_str());
  }
}

// INSERT OR IGNORE leaves existing rows untouched on later opens. On an empty new database both
// rows start at 0, and stored_bytes sums the same length terms that removeInTransaction subtracts.
constexpr const char* kMetaSchema =
    "CREATE TABLE IF NOT EXISTS repo_meta (name TEXT PRIMARY KEY, value INTEGER NOT NULL);"
    // A database from before this table: the count goes on after the largest number ever given.
    "INSERT OR IGNORE INTO repo_meta (name, value) VALUES ('last_id', MAX("
    " COALESCE((SELECT seq FROM sqlite_sequence WHERE name = 'maps'), 0),"
    " COALESCE((SELECT MAX(id) FROM maps), 0)));"
    "INSERT OR IGNORE INTO repo_meta (name, value) VALUES ('stored_bytes', (SELECT COALESCE(SUM("
    " length(author) + length(vehicle) + length(note) + length(engine_volume) + length(magic) +"
    " length(password_hash) + length(image)), 0) FROM maps));";

// How long a connection waits for a lock held by another connection (or process) before the call
// fails: a writer stuck elsewhere costs each request at most this, never a queue of them.
constexpr int kBusyTimeoutMs = 1000;

bool exec(sqlite3* db, const char* sql) {
  // SQLite's error text is dropped here; failedStatus reads it from the connection afterwards.
  return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

// One writing connection behind a lock, and a few reading connections of their own: in WAL mode
// readers see the last committed state and never wait for the writer, and nothing here holds a
// lock that readers take while SQLite waits for a busy database.
class SqliteMapStore final : public MapStore {
 public:
  SqliteMapStore(sqlite3* writer, std::string reservePath, std::vector<sqlite3*> readers, StoreLimits limits)
      : m_db(writer),
        m_reservePath(std::move(reservePath)),
        m_readers(std::move(readers)),
        m_free(m_readers),
        m_limits(limits) {
    makeReserve(m_reservePath);
  }
  ~SqliteMapStore() override {
    for (sqlite3* r : m_readers) {
      sqlite3_close(r);
    }
    sqlite3_close(m_db);
  }

  // Each reading method declares its Statement after its Reader, so the statement is finalised
  // before the connection goes back to the pool.
  ListResult list() override {
    ListResult result;
    Reader db(*this);
    if (!db) {
      // The Reader has already logged; the status is left as the result's default rather than set
      // to Ok.
      return result;
    }
    // Ascending order by id, and the last column is 1 when a password hash is stored.
    Statement st(db.get(), "SELECT id, author, vehicle, note, engine_volume, magic, password_hash <> '' FROM maps ORDER BY id");
    if (!st.ok()) {
      return failed(db.get(), result);
    }
    int rc = SQLITE_ROW;
    while ((rc = sqlite3_step(st.get())) == SQLITE_ROW) {
      EntrySummary e;
      e.id = sqlite3_column_int64(st.get(), 0);
      e.author = st.columnText(1);
      e.vehicle = st.columnText(2);
      e.note = st.columnText(3);
      e.engineVolume = st.columnText(4);
      e.magic = st.columnText(5);
      e.locked = sqlite3_column_int(st.get(), 6) != 0;
      result.entries.push_back(std::move(e));
    }
    if (rc != SQLITE_DONE) {
      // A failure during the walk discards what was read, so a partial list is never returned as
      // Ok.
      result.entries.clear();
      return failed(db.get(), result);
    }
    result.status = StoreStatus::Ok;
    return result;
  }

  FindResult find(std::int64_t id) override {
    FindResult result;
    Reader db(*this);
    if (!db) {
      return result;
    }
    Statement st(db.get(), "SELECT password_hash, image FROM maps WHERE id = ?1");
    if (!st.ok() || !st.bindInt(1, id)) {
      return failed(db.get(), result);
    }
    const int rc = sqlite3_step(st.get());
    // A statement that ends with no row means the number is not there.
    if (rc == SQLITE_DONE) {
      result.status = StoreStatus::NotFound;
      return result;
    }
    if (rc != SQLITE_ROW) {
      return failed(db.get(), result);
    }
    result.map.id = id;
    result.map.passwordHash = st.columnText(0);
    result.map.image = st.columnBytes(1);
    result.status = StoreStatus::Ok;
    return result;
  }

  StoreStatus exists(std::string_view vehicle, std::string_view engineVolume,
                     std::string_view author) override {
    Reader db(*this);
    if (!db) {
      return StoreStatus::Failed;
    }
    Statement st(db.get(),
                 "SELECT 1 FROM maps WHERE vehicle_key = ?1 AND volume_key = ?2 AND author_key = ?3");
    // The fields are turned into their key forms, so this finds the same clashes as the UNIQUE
    // constraint.
    if (!st.ok() || !st.bindText(1, entryKeyText(vehicle)) || !st.bindText(2, entryKeyText(engineVolume)) ||
        !st.bindText(3, entryKeyText(author))) {
      return failedStatus(db.get());
    }
    const int rc = sqlite3_step(st.get());
    if (rc == SQLITE_ROW) {
      return StoreStatus::Duplicate;
    }
    return rc == SQLITE_DONE ? StoreStatus::NotFound : failedStatus(db.get());
  }

  InsertResult insert(const NewEntry& e) override {
    std::lock_guard lock(m_writeMutex);
    InsertResult result;
    // IMMEDIATE takes the write lock at once, waiting at most kBusyTimeoutMs if another process
    // holds it.
    if (!exec(m_db, "BEGIN IMMEDIATE")) {
      return failed(m_db, result);
    }
    result.status = insertInTransaction(e, result.id);
    // A failed COMMIT keeps its error status, and every non-Ok outcome is rolled back with id
    // reset to 0.
    if (result.status != StoreStatus::Ok || !exec(m_db, "COMMIT")) {
      if (result.status == StoreStatus::Ok) {
        result.status = failedStatus(m_db);
      }
      exec(m_db, "ROLLBACK");
      result.id = 0;
    }
    return result;
  }

  // A deletion must go through on a full disk, or nothing could ever be freed: when the disk is
  // full, the log of changes is started again from its beginning (its file keeps its size), and
  // failing that the reserve file kept beside the database is given up to make room.
  StoreStatus remove(std::int64_t id) override {
    std::lock_guard lock(m_writeMutex);
    StoreStatus status = removeOnce(id);
    if (status == StoreStatus::Full) {
      std::cerr << "sqlite: the disk is full; restarting the write-ahead log for a deletion\n";
      // A RESTART checkpoint lets the write-ahead log be written again from its start, which can
      // free room without growing the file.
      exec(m_db, "PRAGMA wal_checkpoint(RESTART)");
      status = removeOnce(id);
    }
    // unlink succeeds only while the reserve exists, so it is given up once until makeReserve
    // rebuilds it.
    if (status == StoreStatus::Full && ::unlink(m_reservePath.c_str()) == 0) {
      std::cerr << "sqlite: the disk is full; the reserve file was given up for a deletion\n";
      status = removeOnce(id);
    }
    if (status == StoreStatus::Full) {
      std::cerr << "sqlite: the disk is full even for a deletion\n";
      status = StoreStatus::Failed;
    }
    if (status == StoreStatus::Ok) {
      // Rebuilt after a successful deletion, when removed rows may have left room for it.
      makeReserve(m_reservePath);
    }
    return status;
  }

 private:
  // A reading connection for the length of one call; none within a second fails the call.
  class Reader {
   public:
    explicit Reader(SqliteMapStore& store) : m_store(store) {
      std::unique_lock lock(store.m_readMutex);
      // The predicate guards against spurious wakeups; without a free connection within a second,
      // m_db stays null and the call fails.
      if (store.m_available.wait_for(lock, std::chrono::seconds(1), [&] { return !store.m_free.empty(); })) {
        m_db = store.m_free.back();
        store.m_free.pop_back();
      } else {
        std::cerr << "sqlite: no reading connection free\n";
      }
    }
    ~Reader() {
      if (m_db != nullptr) {
        {
          std::lock_guard lock(m_store.m_readMutex);
          m_store.m_free.push_back(m_db);
        }
        // Notified after the mutex is released, waking one waiting Reader.
        m_store.m_available.notify_one();
      }
    }
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;
    explicit operator bool() const { return m_db != nullptr; }
    [[nodiscard]] sqlite3* get() const { return m_db; }

   private:
    SqliteMapStore& m_store;
    sqlite3* m_db = nullptr;
  };

  std::optional<std::int64_t> meta(const char* name) {
    Statement st(m_db, "SELECT value FROM repo_meta WHERE name = ?1");
    // SQLITE_STATIC binds name without a copy, which holds because every caller passes a string
    // literal.
    if (!st.ok() || sqlite3_bind_text(st.get(), 1, name, -1, SQLITE_STATIC) != SQLITE_OK ||
        sqlite3_step(st.get()) != SQLITE_ROW) {
      return std::nullopt;
    }
    return sqlite3_column_int64(st.get(), 0);
  }
  bool setMeta(const char* name, std::int64_t value) {
    Statement st(m_db, "UPDATE repo_meta SET value = ?2 WHERE name = ?1");
    return st.ok() && sqlite3_bind_text(st.get(), 1, name, -1, SQLITE_STATIC) == SQLITE_OK &&
           st.bindInt(2, value) && sqlite3_step(st.get()) == SQLITE_DONE;
  }

  // 0: none free; -1: the database failed.
  std::int64_t firstFreeFrom(std::int64_t from) {
    Statement taken(m_db, "SELECT 1 FROM maps WHERE id = ?1");
    if (!taken.ok() || !taken.bindInt(1, from)) {
      return -1;
    }
    const int rc = sqlite3_step(taken.get());
    if (rc == SQLITE_DONE) {
      return from;
    }
    if (rc != SQLITE_ROW) {
      return -1;
    }
    // The end of the run of taken numbers that starts at `from`.
    Statement gap(m_db,
                  "SELECT m.id + 1 FROM maps AS m WHERE m.id >= ?1 AND m.id < ?2 AND NOT EXISTS"
                  " (SELECT 1 FROM maps AS n WHERE n.id = m.id + 1) ORDER BY m.id LIMIT 1");
    if (!gap.ok() || !gap.bindInt(1, from) || !gap.bindInt(2, m_limits.maxEntryId)) {
      return -1;
    }
    const int grc = sqlite3_step(gap.get());
    if (grc == SQLITE_ROW) {
      return sqlite3_column_int64(gap.get(), 0);
    }
    return grc == SQLITE_DONE ? 0 : -1;
  }

  StoreStatus insertInTransaction(const NewEntry& e, std::int64_t& id) {
    // Both meta values are read on the writer inside the open transaction, so no other insertion
    // can change them meanwhile.
    const std::optional<std::int64_t> last = meta("last_id");
    const std::optional<std::int64_t> stored = meta("stored_bytes");
    if (!last || !stored) {
      return failedStatus(m_db);
    }
    const std::int64_t size = storedSize(e);
    // The byte limit is checked before any number is sought. For example, 900 stored plus 200 new
    // over a limit of 1000 gives Full.
    if (*stored + size > m_limits.maxBytes) {
      return StoreStatus::Full;
    }
    // Numbering goes on after the last one given and wraps to 1 at maxEntryId. With a limit of 10
    // and last 10, next is 1.
    const std::int64_t next = *last >= m_limits.maxEntryId || *last < 0 ? 1 : *last + 1;
    id = firstFreeFrom(next);
    // Wraps to 1 once when nothing is free from next to the limit; 0 from both searches means
    // every number is taken.
    if (id == 0 && next != 1) {
      id = firstFreeFrom(1);
    }
    if (id < 0) {
      return failedStatus(m_db);
    }
    if (id == 0) {
      return StoreStatus::Full;
    }
    Statement st(m_db,
                 "INSERT INTO maps (id, author, vehicle, note, engine_volume, magic, author_key, vehicle_key,"
                 " volume_key, password_hash, image) VALUES (?11, ?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10)"
                 " ON CONFLICT DO NOTHING");
    const bool bound =
        st.ok() && st.bindText(1, e.author) && st.bindText(2, e.vehicle) && st.bindText(3, e.note) &&
        st.bindText(4, e.engineVolume) && st.bindText(5, e.magic) && st.bindText(6, entryKeyText(e.author)) &&
        st.bindText(7, entryKeyText(e.vehicle)) && st.bindText(8, entryKeyText(e.engineVolume)) &&
        sqlite3_bind_text(st.get(), 9, e.passwordHash.c_str(), -1, SQLITE_TRANSIENT) == SQLITE_OK &&
        st.bindBytes(10, e.image.data(), e.image.size()) && st.bindInt(11, id);
    if (!bound || sqlite3_step(st.get()) != SQLITE_DONE) {
      return failedStatus(m_db);
    }
    if (sqlite3_changes(m_db) == 0) {
      return StoreStatus::Duplicate;
    }
    // The meta rows change in the same transaction as the row, so a rollback undoes all three
    // together.
    if (!setMeta("last_id", id) || !setMeta("stored_bytes", *stored + size)) {
      return failedStatus(m_db);
    }
    return StoreStatus::Ok;
  }

  StoreStatus removeInTransaction(std::int64_t id) {
    // The size is read before deleting so stored_bytes can be lowered by exactly what the row
    // held.
    Statement size(m_db,
                   "SELECT length(author) + length(vehicle) + length(note) + length(engine_volume) +"
                   " length(magic) + length(password_hash) + length(image) FROM maps WHERE id = ?1");
    if (!size.ok() || !size.bindInt(1, id)) {
      return failedStatus(m_db);
    }
    const int rc = sqlite3_step(size.get());
    if (rc == SQLITE_DONE) {
      return StoreStatus::NotFound;
    }
    if (rc != SQLITE_ROW) {
      return failedStatus(m_db);
    }
    const std::int64_t freed = sqlite3_column_int64(size.get(), 0);
    const std::optional<std::int64_t> stored = meta("stored_bytes");
    Statement st(m_db, "DELETE FROM maps WHERE id = ?1");
    if (!stored || !st.ok() || !st.bindInt(1, id) || sqlite3_step(st.get()) != SQLITE_DONE ||
        !setMeta("stored_bytes", std::max<std::int64_t>(0, *stored - freed))) {
      return failedStatus(m_db);
    }
    return StoreStatus::Ok;
  }

  // One try; Full when the disk is full.
  StoreStatus removeOnce(std::int64_t id) {
    // A failure to begin, to commit, or inside the transaction is checked for a full disk, which
    // is what lets remove() retry.
    if (!exec(m_db, "BEGIN IMMEDIATE")) {
      return diskFull(m_db) ? StoreStatus::Full : failedStatus(m_db);
    }
    StoreStatus status = removeInTransaction(id);
    if (status == StoreStatus::Ok && !exec(m_db, "COMMIT")) {
      status = diskFull(m_db) ? StoreStatus::Full : failedStatus(m_db);
    } else if (status == StoreStatus::Failed && diskFull(m_db)) {
      status = StoreStatus::Full;
    }
    if (status != StoreStatus::Ok) {
      // NotFound is rolled back too; nothing was changed.
      exec(m_db, "ROLLBACK");
    }
    return status;
  }

  // The low eight bits of an extended result code are its primary code, so every SQLITE_FULL
  // variant matches.
  static bool diskFull(sqlite3* db) { return (sqlite3_extended_errcode(db) & 0xFF) == SQLITE_FULL; }

  static StoreStatus failedStatus(sqlite3* db) {
    // Reads the connection's latest error, so it has to run right after the failing call and
    // before any other call on that connection.
    std::cerr << "sqlite: " << sqlite3_errmsg(db) << '\n';
    return StoreStatus::Failed;
  }
  template <typename Result>
  static Result& failed(sqlite3* db, Result& result) {
    result.status = failedStatus(db);
    return result;
  }

  sqlite3* m_db;
  std::string m_reservePath;
  std::mutex m_writeMutex;
  std::vector<sqlite3*> m_readers;
  std::mutex m_readMutex;
  std::condition_variable m_available;
  std::vector<sqlite3*> m_free;
  StoreLimits m_limits;
};

// Four reads can run at once; a fifth waits up to a second in Reader.
constexpr int kReaders = 4;

sqlite3* openConnection(const std::string& path, std::string& error) {
  sqlite3* db = nullptr;
  // NOMUTEX drops SQLite's locking per connection: the writer is used under m_writeMutex and each
  // reader by one Reader at a time.
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                      nullptr) != SQLITE_OK) {
    error = "cannot open " + path + ": " + (db != nullptr ? sqlite3_errmsg(db) : "out of memory");
    // SQLite can hand back a handle even when opening fails, so it is closed either way; closing
    // null does nothing.
    sqlite3_close(db);
    return nullptr;
  }
  sqlite3_busy_timeout(db, kBusyTimeoutMs);
  sqlite3_extended_result_codes(db, 1);
  return db;
}

}  // namespace

StoreOpenResult openSqliteStore(const std::string& path, StoreLimits limits) {
  StoreOpenResult result;
  // Made here, for its owner only, before SQLite opens it; SQLite gives its journal files the
  // same permissions.
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd >= 0) {
    ::close(fd);
  } else if (errno != EEXIST) {
    result.error = "cannot create " + path + ": " + std::strerror(errno);
    return result;
  }
  sqlite3* db = openConnection(path, result.error);
  if (db == nullptr) {
    return result;
  }
  {
    // The journal mode is a result row, not an error: a file system without shared memory
    // quietly stays in another mode.
    Statement st(db, "PRAGMA journal_mode=WAL");
    const bool wal = st.ok() && sqlite3_step(st.get()) == SQLITE_ROW && st.columnText(0) == "wal";
    if (!wal) {
      result.error = "cannot switch " + path + " to WAL mode: " + sqlite3_errmsg(db);
      sqlite3_close(db);
      return result;
    }
  }
  // Every acknowledged upload is on the disk before "Good" goes out.
  char* message = nullptr;
  // sqlite3_exec runs every statement of kMetaSchema in turn, and the error text it allocates is
  // freed below.
  if (sqlite3_exec(db, "PRAGMA synchronous=FULL", nullptr, nullptr, &message) != SQLITE_OK ||
      sqlite3_exec(db, kSchema, nullptr, nullptr, &message) != SQLITE_OK ||
      sqlite3_exec(db, kMetaSchema, nullptr, nullptr, &message) != SQLITE_OK) {
    result.error = "cannot prepare " + path + ": " + (message != nullptr ? message : sqlite3_errmsg(db));
    sqlite3_free(message);
    sqlite3_close(db);
    return result;
  }
  std::vector<sqlite3*> readers;
  for (int i = 0; i < kReaders; ++i) {
    sqlite3* r = openConnection(path, result.error);
    // query_only makes SQLite refuse writes on the reading connections.
    if (r == nullptr || !exec(r, "PRAGMA query_only=1")) {
      if (r != nullptr) {
        result.error = "cannot prepare " + path + ": " + sqlite3_errmsg(r);
        sqlite3_close(r);
      }
      // Any failure closes every connection opened so far, so no handle outlives a failed open.
      for (sqlite3* open : readers) {
        sqlite3_close(open);
      }
      sqlite3_close(db);
      return result;
    }
    readers.push_back(r);
  }
  // The reserve file is named after the database with "-reserve" appended.
  result.store = std::make_unique<SqliteMapStore>(db, path + "-reserve", std::move(readers), limits);
  return result;
}

}  // namespace zelt::repo
