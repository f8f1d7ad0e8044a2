#include <libpq-fe.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <iostream>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "map_store.h"

namespace zelt::repo {
namespace {

constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS maps ("
    " id BIGINT GENERATED ALWAYS AS IDENTITY PRIMARY KEY,"
    " author BYTEA NOT NULL, vehicle BYTEA NOT NULL, note BYTEA NOT NULL,"
    " engine_volume BYTEA NOT NULL, magic BYTEA NOT NULL,"
    " author_key BYTEA NOT NULL, vehicle_key BYTEA NOT NULL, volume_key BYTEA NOT NULL,"
    " password_hash TEXT NOT NULL, image BYTEA NOT NULL,"
    " UNIQUE (vehicle_key, volume_key, author_key))";

// Every value travels as a binary parameter, and every result comes back in binary: texts are
// code page 1251 bytes, which a UTF-8 database would refuse as text, so they are stored as bytea.
class Params {
 public:
  void addBytes(const void* data, std::size_t size) {
    static const char kNothing = 0;
    m_values.push_back(size == 0 ? &kNothing : static_cast<const char*>(data));
    m_lengths.push_back(static_cast<int>(size));
    m_formats.push_back(1);
  }
  void addText(const std::string& text) { addBytes(text.data(), text.size()); }
  // int8 in network byte order.
  void addId(std::int64_t id) {
    std::array<char, 8>& b = m_ids.emplace_back();
    for (std::size_t i = 0; i < b.size(); ++i) {
      b[i] = static_cast<char>(static_cast<std::uint64_t>(id) >> (8 * (7 - i)));
    }
    addBytes(b.data(), b.size());
  }

  [[nodiscard]] int count() const { return static_cast<int>(m_values.size()); }
  [[nodiscard]] const char* const* values() const { return m_values.data(); }
  [[nodiscard]] const int* lengths() const { return m_lengths.data(); }
  [[nodiscard]] const int* formats() const { return m_formats.data(); }

 private:
  std::vector<const char*> m_values;
  std::vector<int> m_lengths;
  std::vector<int> m_formats;
  std::deque<std::array<char, 8>> m_ids;  // a deque keeps the values in place as it grows
};

std::int64_t idValue(const PGresult* r, int row, int column) {
  if (PQgetlength(r, row, column) != 8) {
    return 0;
  }
  const auto* p = reinterpret_cast<const unsigned char*>(PQgetvalue(r, row, column));
  std::uint64_t v = 0;
  for (int i = 0; i < 8; ++i) {
    v = (v << 8) | p[i];
  }
  return static_cast<std::int64_t>(v);
}

std::string textValue(const PGresult* r, int row, int column) {
  return std::string(PQgetvalue(r, row, column), static_cast<std::size_t>(PQgetlength(r, row, column)));
}

Bytes bytesValue(const PGresult* r, int row, int column) {
  const auto* p = reinterpret_cast<const std::uint8_t*>(PQgetvalue(r, row, column));
  return Bytes(p, p + PQgetlength(r, row, column));
}

using Result = std::unique_ptr<PGresult, decltype(&PQclear)>;

constexpr const char* kMetaSchema =
    "CREATE TABLE IF NOT EXISTS repo_meta (name TEXT PRIMARY KEY, value BIGINT NOT NULL);"
    "INSERT INTO repo_meta (name, value) VALUES ('last_id', (SELECT COALESCE(MAX(id), 0) FROM maps))"
    " ON CONFLICT DO NOTHING;"
    "INSERT INTO repo_meta (name, value) VALUES ('stored_bytes', (SELECT COALESCE(SUM("
    " octet_length(author) + octet_length(vehicle) + octet_length(note) + octet_length(engine_volume) +"
    " octet_length(magic) + octet_length(password_hash) + octet_length(image)), 0) FROM maps))"
    " ON CONFLICT DO NOTHING";

// A database that holds a lock or does not answer costs a request this much at most, and then
// the request is answered 503: a statement, a wait for a lock, a transaction left open.
constexpr const char* kSessionLimits =
    "SET statement_timeout = 1500; SET lock_timeout = 1000; SET idle_in_transaction_session_timeout = 5000";
// How long a request waits for one of the pool's connections.
constexpr auto kPoolWait = std::chrono::seconds(1);

void quietNotice(void*, const char*) {}

// The session settings every connection needs, again after each reconnection.
bool prepareSession(PGconn* conn) {
  if (PQstatus(conn) != CONNECTION_OK) {
    return false;
  }
  Result r(PQexec(conn, kSessionLimits), &PQclear);
  return r && PQresultStatus(r.get()) == PGRES_COMMAND_OK;
}

PGconn* connect(const std::string& conninfo) {
  // A connection string without its own time-out would otherwise wait for ever.
  const char* keywords[] = {"connect_timeout", "dbname", nullptr};
  const char* values[] = {"10", conninfo.c_str(), nullptr};
  PGconn* conn = PQconnectdbParams(keywords, values, 1);
  if (conn != nullptr) {
    PQsetNoticeProcessor(conn, quietNotice, nullptr);
    (void)prepareSession(conn);
  }
  return conn;
}

// A few connections shared by the worker threads; a thread waits for a free one.
class PostgresMapStore final : public MapStore {
 public:
  PostgresMapStore(std::vector<PGconn*> conns, StoreLimits limits)
      : m_free(std::move(conns)), m_all(m_free), m_limits(limits) {}
  ~PostgresMapStore() override {
    for (PGconn* c : m_all) {
      PQfinish(c);
    }
  }

  ListResult list() override {
    ListResult result;
    Result r = run("SELECT id, author, vehicle, note, engine_volume, magic, password_hash <> '' FROM maps ORDER BY id", Params(),
                   PGRES_TUPLES_OK);
    if (!r) {
      return result;
    }
    for (int row = 0; row < PQntuples(r.get()); ++row) {
      result.entries.push_back({idValue(r.get(), row, 0), textValue(r.get(), row, 1),
                                textValue(r.get(), row, 2), textValue(r.get(), row, 3),
                                textValue(r.get(), row, 4), textValue(r.get(), row, 5),
                                PQgetlength(r.get(), row, 6) == 1 && PQgetvalue(r.get(), row, 6)[0] != 0});
    }
    result.status = StoreStatus::Ok;
    return result;
  }

  FindResult find(std::int64_t id) override {
    FindResult result;
    Params p;
    p.addId(id);
    Result r = run("SELECT password_hash, image FROM maps WHERE id = $1", p, PGRES_TUPLES_OK);
    if (!r) {
      return result;
    }
    if (PQntuples(r.get()) == 0) {
      result.status = StoreStatus::NotFound;
      return result;
    }
    result.map.id = id;
    result.map.passwordHash = textValue(r.get(), 0, 0);
    result.map.image = bytesValue(r.get(), 0, 1);
    result.status = StoreStatus::Ok;
    return result;
  }

  StoreStatus exists(std::string_view vehicle, std::string_view engineVolume,
                     std::string_view author) override {
    const std::string keys[] = {entryKeyText(vehicle), entryKeyText(engineVolume), entryKeyText(author)};
    Params p;
    for (const std::string& k : keys) {
      p.addText(k);
    }
    Result r = run("SELECT 1 FROM maps WHERE vehicle_key = $1 AND volume_key = $2 AND author_key = $3", p,
                   PGRES_TUPLES_OK);
    if (!r) {
      return StoreStatus::Failed;
    }
    return PQntuples(r.get()) > 0 ? StoreStatus::Duplicate : StoreStatus::NotFound;
  }

  InsertResult insert(const NewEntry& e) override {
    InsertResult result;
    Lease c(*this);
    if (!c) {
      return result;
    }
    // Writers take the counters' rows first, so they run one after another and never deadlock.
    Result meta = c.exec(
        "BEGIN; SELECT name, value FROM repo_meta WHERE name IN ('last_id', 'stored_bytes')"
        " ORDER BY name FOR UPDATE");
    std::int64_t last = -1;
    std::int64_t stored = -1;
    if (meta && PQresultStatus(meta.get()) == PGRES_TUPLES_OK) {
      for (int row = 0; row < PQntuples(meta.get()); ++row) {
        const std::string name = PQgetvalue(meta.get(), row, 0);
        (name == "last_id" ? last : stored) = std::atoll(PQgetvalue(meta.get(), row, 1));
      }
    }
    if (last < 0 || stored < 0) {
      c.rollback();
      return result;
    }
    // Until the new count is committed, the next upload counts again.
    struct RecountAgain {
      std::atomic<bool>& flag;
      bool armed = false;
      ~RecountAgain() {
        if (armed) {
          flag = true;
        }
      }
    } recountAgain{m_recount};
    if (m_recount.exchange(false)) {
      recountAgain.armed = true;
      // A deletion could not lower the counter: it is counted anew from the maps themselves.
      Result sum = c.run(
          "SELECT COALESCE(SUM(octet_length(author) + octet_length(vehicle) + octet_length(note) +"
          " octet_length(engine_volume) + octet_length(magic) + octet_length(password_hash) +"
          " octet_length(image)), 0)::bigint FROM maps",
          Params(), PGRES_TUPLES_OK);
      if (!sum || PQntuples(sum.get()) != 1) {
        m_recount = true;
        c.rollback();
        return result;
      }
      stored = idValue(sum.get(), 0, 0);
    }
    const std::int64_t size = storedSize(e);
    if (stored + size > m_limits.maxBytes) {
      c.rollback();
      result.status = StoreStatus::Full;
      return result;
    }
    const std::int64_t next = last >= m_limits.maxEntryId ? 1 : last + 1;
    std::int64_t id = firstFreeFrom(c, next);
    if (id == 0 && next != 1) {
      id = firstFreeFrom(c, 1);
    }
    if (id <= 0) {
      c.rollback();
      result.status = id == 0 ? StoreStatus::Full : StoreStatus::Failed;
      return result;
    }
    const std::string keys[] = {entryKeyText(e.author), entryKeyText(e.vehicle),
                                entryKeyText(e.engineVolume)};
    Params p;
    p.addText(e.author);
    p.addText(e.vehicle);
    p.addText(e.note);
    p.addText(e.engineVolume);
    p.addText(e.magic);
    for (const std::string& k : keys) {
      p.addText(k);
    }
    p.addText(e.passwordHash);
    p.addBytes(e.image.data(), e.image.size());
    p.addId(id);
    Result r = c.run(
        "INSERT INTO maps (author, vehicle, note, engine_volume, magic, author_key, vehicle_key, volume_key,"
        " password_hash, image, id) OVERRIDING SYSTEM VALUE"
        " VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11) ON CONFLICT DO NOTHING RETURNING id",
        p, PGRES_TUPLES_OK);
    if (!r) {
      c.rollback();
      return result;
    }
    if (PQntuples(r.get()) == 0) {
      c.rollback();
      result.status = StoreStatus::Duplicate;
      return result;
    }
    Params counters;
    counters.addId(id);
    counters.addId(stored + size);
    if (!c.run("UPDATE repo_meta SET value = CASE name WHEN 'last_id' THEN $1::bigint ELSE $2::bigint END"
               " WHERE name IN ('last_id', 'stored_bytes')",
               counters, PGRES_COMMAND_OK) ||
        !c.commit()) {
      c.rollback();
      return result;
    }
    recountAgain.armed = false;
    result.id = id;
    result.status = StoreStatus::Ok;
    return result;
  }

  StoreStatus remove(std::int64_t id) override {
    Lease c(*this);
    if (!c) {
      return StoreStatus::Failed;
    }
    Result lock = c.exec(
        "BEGIN; SELECT value FROM repo_meta WHERE name IN ('last_id', 'stored_bytes')"
        " ORDER BY name FOR UPDATE");
    if (!lock || PQresultStatus(lock.get()) != PGRES_TUPLES_OK) {
      c.rollback();
      return StoreStatus::Failed;
    }
    Params p;
    p.addId(id);
    Result r = c.run(
        "DELETE FROM maps WHERE id = $1 RETURNING octet_length(author) + octet_length(vehicle) +"
        " octet_length(note) + octet_length(engine_volume) + octet_length(magic) +"
        " octet_length(password_hash) + octet_length(image)",
        p, PGRES_TUPLES_OK, 0);
    if (!r) {
      c.rollback();
      return StoreStatus::Failed;
    }
    if (PQntuples(r.get()) == 0) {
      c.rollback();
      return StoreStatus::NotFound;
    }
    // A deletion must go through on a full disk, or nothing could ever be freed: the deletion
    // itself needs no new room, but the new version of the size counter may. When that fails the
    // deletion is kept and the counter is counted again by the next upload.
    Params freed;
    freed.addId(std::atoll(textValue(r.get(), 0, 0).c_str()));
    Result savepoint = c.exec("SAVEPOINT counter");
    if (!savepoint || PQresultStatus(savepoint.get()) != PGRES_COMMAND_OK) {
      c.rollback();
      return StoreStatus::Failed;
    }
    if (!c.run("UPDATE repo_meta SET value = GREATEST(0, value - $1::bigint) WHERE name = 'stored_bytes'",
               freed, PGRES_COMMAND_OK)) {
      Result back = c.exec("ROLLBACK TO SAVEPOINT counter");
      if (!back || PQresultStatus(back.get()) != PGRES_COMMAND_OK) {
        c.rollback();
        return StoreStatus::Failed;
      }
      m_recount = true;
    }
    if (!c.commit()) {
      c.rollback();
      return StoreStatus::Failed;
    }
    return StoreStatus::Ok;
  }

 private:
  // A connection of the pool for one call; none free within kPoolWait fails the call.
  class Lease {
   public:
    explicit Lease(PostgresMapStore& store) : m_store(store), m_conn(store.acquire()) {}
    ~Lease() {
      if (m_conn != nullptr) {
        m_store.release(m_conn);
      }
    }
    Lease(const Lease&) = delete;
    Lease& operator=(const Lease&) = delete;
    explicit operator bool() const { return m_conn != nullptr; }

    // Statements without parameters, results in text.
    Result exec(const char* sql) {
      reconnectIfBroken();
      Result r(PQexec(m_conn, sql), &PQclear);
      if (!r || (PQresultStatus(r.get()) != PGRES_COMMAND_OK && PQresultStatus(r.get()) != PGRES_TUPLES_OK)) {
        std::cerr << "postgresql: " << PQerrorMessage(m_conn);
      }
      return r;
    }
    // One parameterised statement inside a transaction, results in binary except where the
    // statement makes text; null (and the reason logged) unless it ends in `expected`.
    Result run(const char* sql, const Params& p, ExecStatusType expected, int resultFormat = 1) {
      Result r(
          PQexecParams(m_conn, sql, p.count(), nullptr, p.values(), p.lengths(), p.formats(), resultFormat),
          &PQclear);
      if (r && PQresultStatus(r.get()) == expected) {
        return r;
      }
      std::cerr << "postgresql: " << PQerrorMessage(m_conn);
      return Result(nullptr, &PQclear);
    }
    bool commit() {
      Result r(PQexec(m_conn, "COMMIT"), &PQclear);
      // A failed transaction answers COMMIT with ROLLBACK, which is no error to libpq.
      return r && PQresultStatus(r.get()) == PGRES_COMMAND_OK &&
             std::string(PQcmdStatus(r.get())) == "COMMIT";
    }
    void rollback() { Result r(PQexec(m_conn, "ROLLBACK"), &PQclear); }
    void reconnectIfBroken() {
      if (PQstatus(m_conn) != CONNECTION_OK) {
        PQreset(m_conn);
        (void)prepareSession(m_conn);
      }
    }
    [[nodiscard]] PGconn* get() const { return m_conn; }

   private:
    PostgresMapStore& m_store;
    PGconn* m_conn;
  };

  // The first free number from `from` on; 0: none up to the largest; -1: the database failed.
  std::int64_t firstFreeFrom(Lease& c, std::int64_t from) {
    Params p;
    p.addId(from);
    p.addId(m_limits.maxEntryId);
    Result r = c.run(
        "SELECT CASE WHEN NOT EXISTS (SELECT 1 FROM maps WHERE id = $1::bigint) THEN $1::bigint ELSE"
        " (SELECT m.id + 1 FROM maps AS m WHERE m.id >= $1::bigint AND m.id < $2::bigint AND NOT EXISTS"
        " (SELECT 1 FROM maps AS n WHERE n.id = m.id + 1) ORDER BY m.id LIMIT 1) END",
        p, PGRES_TUPLES_OK);
    if (!r || PQntuples(r.get()) != 1) {
      return -1;
    }
    return PQgetisnull(r.get(), 0, 0) ? 0 : idValue(r.get(), 0, 0);
  }

  PGconn* acquire() {
    std::unique_lock lock(m_mutex);
    if (!m_available.wait_for(lock, kPoolWait, [this] { return !m_free.empty(); })) {
      std::cerr << "postgresql: no connection free\n";
      return nullptr;
    }
    PGconn* c = m_free.back();
    m_free.pop_back();
    return c;
  }
  void release(PGconn* c) {
    {
      std::lock_guard lock(m_mutex);
      m_free.push_back(c);
    }
    m_available.notify_one();
  }

  // Runs one parameterised statement on its own; null (and the reason logged) unless it ends in
  // `expected`. A statement that failed because the connection broke is tried once more on a
  // fresh one.
  Result run(const char* sql, const Params& p, ExecStatusType expected) {
    Lease c(*this);
    if (!c) {
      return Result(nullptr, &PQclear);
    }
    for (int attempt = 0; attempt < 2; ++attempt) {
      c.reconnectIfBroken();
      Result r(PQexecParams(c.get(), sql, p.count(), nullptr, p.values(), p.lengths(), p.formats(), 1),
               &PQclear);
      if (r && PQresultStatus(r.get()) == expected) {
        return r;
      }
      std::cerr << "postgresql: " << PQerrorMessage(c.get());
      if (PQstatus(c.get()) == CONNECTION_OK) {
        break;
      }
    }
    return Result(nullptr, &PQclear);
  }

  std::mutex m_mutex;
  std::condition_variable m_available;
  std::vector<PGconn*> m_free;
  std::vector<PGconn*> m_all;
  StoreLimits m_limits;
  std::atomic<bool> m_recount{false};
};

}  // namespace

bool postgresSupported() {
  return true;
}

StoreOpenResult openPostgresStore(const std::string& conninfo, int connections, StoreLimits limits) {
  StoreOpenResult result;
  std::vector<PGconn*> conns;
  auto giveUp = [&](const std::string& why) {
    result.error = why;
    for (PGconn* c : conns) {
      PQfinish(c);
    }
    return std::move(result);
  };
  for (int i = 0; i < std::max(1, connections); ++i) {
    PGconn* c = connect(conninfo);
    if (c == nullptr) {
      return giveUp("cannot connect to PostgreSQL: out of memory");
    }
    conns.push_back(c);
    if (PQstatus(c) != CONNECTION_OK) {
      return giveUp(std::string("cannot connect to PostgreSQL: ") + PQerrorMessage(c));
    }
  }
  for (const char* sql : {kSchema, kMetaSchema}) {
    Result r(PQexec(conns.front(), sql), &PQclear);
    if (!r || PQresultStatus(r.get()) != PGRES_COMMAND_OK) {
      return giveUp(std::string("cannot create the schema: ") + PQerrorMessage(conns.front()));
    }
  }
  result.store = std::make_unique<PostgresMapStore>(std::move(conns), limits);
  return result;
}

}  // namespace zelt::repo
