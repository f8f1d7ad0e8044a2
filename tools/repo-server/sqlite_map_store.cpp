#include <sqlite3.h>

#include <iostream>
#include <mutex>

#include "map_store.h"

namespace zelt::repo {
namespace {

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
    return sqlite3_bind_blob64(m_stmt, index, size == 0 ? &kNothing : data, size, SQLITE_TRANSIENT) ==
           SQLITE_OK;
  }
  bool bindText(int index, std::string_view text) { return bindBytes(index, text.data(), text.size()); }
  bool bindInt(int index, std::int64_t value) {
    return sqlite3_bind_int64(m_stmt, index, value) == SQLITE_OK;
  }

  [[nodiscard]] std::string columnText(int column) const {
    const auto* data = static_cast<const char*>(sqlite3_column_blob(m_stmt, column));
    const int size = sqlite3_column_bytes(m_stmt, column);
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

// One connection behind one lock: SQLite writes one transaction at a time anyway, and every
// statement here is short.
class SqliteMapStore final : public MapStore {
 public:
  explicit SqliteMapStore(sqlite3* db) : m_db(db) {}
  ~SqliteMapStore() override { sqlite3_close(m_db); }

  ListResult list() override {
    std::lock_guard lock(m_mutex);
    ListResult result;
    Statement st(m_db, "SELECT id, author, vehicle, note, engine_volume, magic FROM maps ORDER BY id");
    if (!st.ok()) {
      return failed(result);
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
      result.entries.push_back(std::move(e));
    }
    if (rc != SQLITE_DONE) {
      result.entries.clear();
      return failed(result);
    }
    result.status = StoreStatus::Ok;
    return result;
  }

  FindResult find(std::int64_t id) override {
    std::lock_guard lock(m_mutex);
    FindResult result;
    Statement st(m_db, "SELECT password_hash, image FROM maps WHERE id = ?1");
    if (!st.ok() || !st.bindInt(1, id)) {
      return failed(result);
    }
    const int rc = sqlite3_step(st.get());
    if (rc == SQLITE_DONE) {
      result.status = StoreStatus::NotFound;
      return result;
    }
    if (rc != SQLITE_ROW) {
      return failed(result);
    }
    result.map.id = id;
    result.map.passwordHash = st.columnText(0);
    result.map.image = st.columnBytes(1);
    result.status = StoreStatus::Ok;
    return result;
  }

  StoreStatus exists(std::string_view vehicle, std::string_view engineVolume,
                     std::string_view author) override {
    std::lock_guard lock(m_mutex);
    Statement st(m_db, "SELECT 1 FROM maps WHERE vehicle_key = ?1 AND volume_key = ?2 AND author_key = ?3");
    if (!st.ok() || !st.bindText(1, entryKeyText(vehicle)) || !st.bindText(2, entryKeyText(engineVolume)) ||
        !st.bindText(3, entryKeyText(author))) {
      return failedStatus();
    }
    const int rc = sqlite3_step(st.get());
    if (rc == SQLITE_ROW) {
      return StoreStatus::Duplicate;
    }
    return rc == SQLITE_DONE ? StoreStatus::NotFound : failedStatus();
  }

  InsertResult insert(const NewEntry& e) override {
    std::lock_guard lock(m_mutex);
    InsertResult result;
    Statement st(m_db,
                 "INSERT INTO maps (author, vehicle, note, engine_volume, magic, author_key, vehicle_key,"
                 " volume_key, password_hash, image) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10)"
                 " ON CONFLICT DO NOTHING");
    const bool bound =
        st.ok() && st.bindText(1, e.author) && st.bindText(2, e.vehicle) && st.bindText(3, e.note) &&
        st.bindText(4, e.engineVolume) && st.bindText(5, e.magic) && st.bindText(6, entryKeyText(e.author)) &&
        st.bindText(7, entryKeyText(e.vehicle)) && st.bindText(8, entryKeyText(e.engineVolume)) &&
        sqlite3_bind_text(st.get(), 9, e.passwordHash.c_str(), -1, SQLITE_TRANSIENT) == SQLITE_OK &&
        st.bindBytes(10, e.image.data(), e.image.size());
    if (!bound || sqlite3_step(st.get()) != SQLITE_DONE) {
      return failed(result);
    }
    if (sqlite3_changes(m_db) == 0) {
      result.status = StoreStatus::Duplicate;
      return result;
    }
    result.id = sqlite3_last_insert_rowid(m_db);
    if (result.id > kMaxEntryId) {
      (void)removeLocked(result.id);
      result.status = StoreStatus::Full;
      return result;
    }
    result.status = StoreStatus::Ok;
    return result;
  }

  StoreStatus remove(std::int64_t id) override {
    std::lock_guard lock(m_mutex);
    return removeLocked(id);
  }

 private:
  StoreStatus removeLocked(std::int64_t id) {
    Statement st(m_db, "DELETE FROM maps WHERE id = ?1");
    if (!st.ok() || !st.bindInt(1, id) || sqlite3_step(st.get()) != SQLITE_DONE) {
      return failedStatus();
    }
    return sqlite3_changes(m_db) == 0 ? StoreStatus::NotFound : StoreStatus::Ok;
  }

  StoreStatus failedStatus() {
    std::cerr << "sqlite: " << sqlite3_errmsg(m_db) << '\n';
    return StoreStatus::Failed;
  }
  template <typename Result>
  Result& failed(Result& result) {
    result.status = failedStatus();
    return result;
  }

  sqlite3* m_db;
  std::mutex m_mutex;
};

}  // namespace

StoreOpenResult openSqliteStore(const std::string& path) {
  StoreOpenResult result;
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
    result.error = "cannot open " + path + ": " + (db != nullptr ? sqlite3_errmsg(db) : "out of memory");
    sqlite3_close(db);
    return result;
  }
  sqlite3_busy_timeout(db, 5000);
  sqlite3_extended_result_codes(db, 1);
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
  if (sqlite3_exec(db, "PRAGMA synchronous=FULL", nullptr, nullptr, &message) != SQLITE_OK ||
      sqlite3_exec(db, kSchema, nullptr, nullptr, &message) != SQLITE_OK) {
    result.error = "cannot prepare " + path + ": " + (message != nullptr ? message : sqlite3_errmsg(db));
    sqlite3_free(message);
    sqlite3_close(db);
    return result;
  }
  result.store = std::make_unique<SqliteMapStore>(db);
  return result;
}

}  // namespace zelt::repo
