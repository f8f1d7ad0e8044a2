#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "util/bytes.h"

namespace zelt::repo {

// Entry numbers travel in an 8-character field.
inline constexpr std::int64_t kMaxEntryId = 99999999;

// One stored map as the list shows it. Texts are code page 1251.
struct EntrySummary {
  std::int64_t id = 0;
  std::string author;
  std::string vehicle;
  std::string note;
  std::string engineVolume;
  std::string magic;
  // Stored with a password: a deletion must be checked against its hash.
  bool locked = false;

  bool operator==(const EntrySummary&) const = default;
};

// What a download or a deletion needs of an entry.
struct StoredMap {
  std::int64_t id = 0;
  std::string passwordHash;  // empty: stored without a password
  Bytes image;
};

struct NewEntry {
  std::string author;
  std::string vehicle;
  std::string note;
  std::string engineVolume;
  std::string magic;
  std::string passwordHash;
  Bytes image;
};

enum class StoreStatus {
  Ok,
  NotFound,   // no entry of that number
  Duplicate,  // an entry of the same make, volume and author exists
  Full,       // the size quota is used up, or no entry number is free
  Failed,     // the database failed; the reason went to the log
};

struct InsertResult {
  StoreStatus status = StoreStatus::Failed;
  std::int64_t id = 0;
};

struct ListResult {
  StoreStatus status = StoreStatus::Failed;
  std::vector<EntrySummary> entries;  // in the order of their numbers
};

struct FindResult {
  StoreStatus status = StoreStatus::Failed;
  StoredMap map;
};

// The stored maps. Make, volume and author together name an entry: they are compared without
// regard to letter case (code page 1251), and the database itself refuses a second entry with
// the same three, so two uploads at the same moment cannot both get in. Numbers count upwards
// from the last one given, so a client holding an old list cannot delete a newer map by mistake;
// after the largest number the count starts again at the smallest free one, so numbers never run
// out while the repository is not full. Every method may be called from many threads at once.
// No value ever becomes part of SQL text. Lists and downloads never wait for a writer; a
// database that does not answer within about a second makes a call fail instead of waiting.
class MapStore {
 public:
  virtual ~MapStore() = default;

  [[nodiscard]] virtual ListResult list() = 0;
  [[nodiscard]] virtual FindResult find(std::int64_t id) = 0;
  [[nodiscard]] virtual StoreStatus exists(std::string_view vehicle, std::string_view engineVolume,
                                           std::string_view author) = 0;
  [[nodiscard]] virtual InsertResult insert(const NewEntry& entry) = 0;
  [[nodiscard]] virtual StoreStatus remove(std::int64_t id) = 0;
};

// The key under which make, volume and author are compared: upper case in code page 1251.
[[nodiscard]] std::string entryKeyText(std::string_view text);

struct StoreOpenResult {
  std::unique_ptr<MapStore> store;
  std::string error;  // when store is null
};

struct StoreLimits {
  // The sum of the sizes of all stored entries (image, texts and hash); an upload that would
  // pass it is answered Full. Deleting entries makes room again.
  std::int64_t maxBytes = std::int64_t{1024} * 1024 * 1024;
  // The largest entry number; smaller only in tests.
  std::int64_t maxEntryId = kMaxEntryId;
};

// The size an entry counts with against StoreLimits::maxBytes.
[[nodiscard]] std::int64_t storedSize(const NewEntry& entry);

// An SQLite file, created with its schema when missing. A new file is readable by its owner
// only: it holds the password hashes.
[[nodiscard]] StoreOpenResult openSqliteStore(const std::string& path, StoreLimits limits = {});
// A PostgreSQL database named by a libpq connection string; the schema is created when missing.
// `connections` connections are kept open for the worker threads.
[[nodiscard]] StoreOpenResult openPostgresStore(const std::string& conninfo, int connections,
                                                StoreLimits limits = {});
// False when this build has no PostgreSQL support.
[[nodiscard]] bool postgresSupported();

}  // namespace zelt::repo
