#include <libpq-fe.h>

#include <algorithm>
#include <array>
#include <condition_variable>
#include <deque>
#include <iostream>
#include <memory>
#include <mutex>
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

void quietNotice(void*, const char*) {}

PGconn* connect(const std::string& conninfo) {
  // A connection string without its own time-out would otherwise wait for ever.
  const char* keywords[] = {"connect_timeout", "dbname", nullptr};
  const char* values[] = {"10", conninfo.c_str(), nullptr};
  PGconn* conn = PQconnectdbParams(keywords, values, 1);
  if (conn != nullptr) {
    PQsetNoticeProcessor(conn, quietNotice, nullptr);
  }
  return conn;
}

// A few connections shared by the worker threads; a thread waits for a free one.
class PostgresMapStore final : public MapStore {
 public:
  explicit PostgresMapStore(std::vector<PGconn*> conns) : m_free(std::move(conns)), m_all(m_free) {}
  ~PostgresMapStore() override {
    for (PGconn* c : m_all) {
      PQfinish(c);
    }
  }

  ListResult list() override {
    ListResult result;
    Result r = run("SELECT id, author, vehicle, note, engine_volume, magic FROM maps ORDER BY id", Params(),
                   PGRES_TUPLES_OK);
    if (!r) {
      return result;
    }
    for (int row = 0; row < PQntuples(r.get()); ++row) {
      result.entries.push_back({idValue(r.get(), row, 0), textValue(r.get(), row, 1),
                                textValue(r.get(), row, 2), textValue(r.get(), row, 3),
                                textValue(r.get(), row, 4), textValue(r.get(), row, 5)});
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
    // Not repeated after a lost connection: the first attempt may have been stored.
    Result r = run(
        "INSERT INTO maps (author, vehicle, note, engine_volume, magic, author_key, vehicle_key, volume_key,"
        " password_hash, image) VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10)"
        " ON CONFLICT DO NOTHING RETURNING id",
        p, PGRES_TUPLES_OK, false);
    if (!r) {
      return result;
    }
    if (PQntuples(r.get()) == 0) {
      result.status = StoreStatus::Duplicate;
      return result;
    }
    result.id = idValue(r.get(), 0, 0);
    if (result.id > kMaxEntryId) {
      (void)remove(result.id);
      result.status = StoreStatus::Full;
      return result;
    }
    result.status = StoreStatus::Ok;
    return result;
  }

  StoreStatus remove(std::int64_t id) override {
    Params p;
    p.addId(id);
    Result r = run("DELETE FROM maps WHERE id = $1 RETURNING id", p, PGRES_TUPLES_OK);
    if (!r) {
      return StoreStatus::Failed;
    }
    return PQntuples(r.get()) > 0 ? StoreStatus::Ok : StoreStatus::NotFound;
  }

 private:
  PGconn* acquire() {
    std::unique_lock lock(m_mutex);
    m_available.wait(lock, [this] { return !m_free.empty(); });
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

  // Runs one parameterised statement; null (and the reason logged) unless it ends in `expected`.
  // A statement that failed because the connection broke is tried once more on a fresh one
  // when `retry` allows.
  Result run(const char* sql, const Params& p, ExecStatusType expected, bool retry = true) {
    PGconn* c = acquire();
    Result r(nullptr, &PQclear);
    for (int attempt = 0; attempt < (retry ? 2 : 1); ++attempt) {
      if (PQstatus(c) != CONNECTION_OK) {
        PQreset(c);
      }
      r.reset(PQexecParams(c, sql, p.count(), nullptr, p.values(), p.lengths(), p.formats(), 1));
      if (r && PQresultStatus(r.get()) == expected) {
        release(c);
        return r;
      }
      std::cerr << "postgresql: " << PQerrorMessage(c);
      if (PQstatus(c) == CONNECTION_OK) {
        break;
      }
    }
    release(c);
    return Result(nullptr, &PQclear);
  }

  std::mutex m_mutex;
  std::condition_variable m_available;
  std::vector<PGconn*> m_free;
  std::vector<PGconn*> m_all;
};

}  // namespace

bool postgresSupported() {
  return true;
}

StoreOpenResult openPostgresStore(const std::string& conninfo, int connections) {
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
  Result r(PQexec(conns.front(), kSchema), &PQclear);
  if (!r || PQresultStatus(r.get()) != PGRES_COMMAND_OK) {
    return giveUp(std::string("cannot create the schema: ") + PQerrorMessage(conns.front()));
  }
  result.store = std::make_unique<PostgresMapStore>(std::move(conns));
  return result;
}

}  // namespace zelt::repo
