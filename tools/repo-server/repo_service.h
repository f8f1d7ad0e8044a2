#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "map_store.h"
#include "password_hash.h"

namespace zelt::repo {

// The protocol version this service speaks; clients of any other get the "*&" … "&*" item.
inline constexpr int kProtocolVersion = 3;
inline constexpr std::string_view kServicePath = "/Repozit.php";

struct UploadPart {
  std::string name;
  std::string content;
};

// One request as the HTTP layer hands it over, already split and percent-decoded.
struct ServiceRequest {
  std::string method;  // "GET", "HEAD" or "POST"
  std::string path;
  std::vector<std::pair<std::string, std::string>> params;  // query and form fields
  std::vector<UploadPart> parts;                            // parts of a multipart/form-data body
};

struct ServiceReply {
  int status = 200;
  std::string body;
  std::string contentType;
  // When set, the body is this text, shared with other answers (the list), instead of `body`.
  std::shared_ptr<const std::string> shared;

  [[nodiscard]] const std::string& text() const { return shared ? *shared : body; }
};

struct ServiceOptions {
  unsigned hashIterations = kDefaultHashIterations;
  // The list is kept in memory; it is read again from the database when it is older than this
  // (for changes made by other means than this service).
  std::chrono::seconds listRefresh{30};
};

// The list as this service last made it: one answer text shared by every client that asks for it,
// and the numbers it holds with whether each is stored with a password.
struct ListSnapshot {
  std::shared_ptr<const std::string> answer;
  std::vector<std::int64_t> ids;  // ascending
  std::vector<char> locked;       // per id
  std::chrono::steady_clock::time_point loaded;

  // nullopt: no such entry; otherwise whether it has a password.
  [[nodiscard]] std::optional<bool> lockedOf(std::int64_t id) const;
};

// What can be told of a request before it goes to a worker.
struct Triage {
  // An answer that needs no database (the list as kept, a deletion of an entry that is not there,
  // a malformed request); the request then never reaches a worker.
  std::optional<ServiceReply> reply;
  // A deletion of an entry the list holds (and only then), and whether it needs the slow password
  // check.
  bool knownEntry = false;
  bool needsHash = false;
  std::int64_t entry = 0;
};

// The four requests at "/Repozit.php?…&version=3":
//   mode=1 (GET)             the list of entries
//   mode=2&number=ID (GET)   one map in Base64
//   mode=3 (POST, multipart) a new map: one file part "file" holding the upload body
//   mode=4&ID=ID&COD=code (POST) deletion, checked against the hash of the uploaded code
// Every answer the client must tell apart by its text ("Good", "File_exist", "GoodF", the list,
// the map, the version item) goes out with status 200. A malformed request gets an error text and
// 400 (405 for the wrong method); an unknown entry 404, a wrong password 403, a storage failure 503.
// Nothing is stored unless the whole upload was accepted.
//
// The list is kept in memory and changed with each upload and deletion made here, so a list costs
// no database work and every client shares one copy of it. Changes of this service are
// serialised; lists, downloads and the password checks run at the same time as anything.
class RepoService {
 public:
  RepoService(MapStore& store, ServiceOptions options);

  [[nodiscard]] ServiceReply handle(const ServiceRequest& request);
  // Thread-safe and quick: never waits for the database.
  [[nodiscard]] Triage triage(const ServiceRequest& request) const;
  // The list as kept now; null while it could not be read from the database.
  [[nodiscard]] std::shared_ptr<const ListSnapshot> snapshot() const;

 private:
  struct Item {
    std::string text;
    bool locked = false;
  };

  ServiceReply list();
  ServiceReply download(const ServiceRequest& request);
  ServiceReply upload(const ServiceRequest& request);
  ServiceReply remove(const ServiceRequest& request);
  // Reads the whole list from the database; m_writeMutex held.
  bool reloadLocked();
  // Publishes m_items as a new snapshot; m_writeMutex held.
  void publishLocked();

  MapStore& m_store;
  ServiceOptions m_options;
  // Held for each change of the store and of the kept list, so the two change together.
  std::mutex m_writeMutex;
  std::map<std::int64_t, Item> m_items;
  bool m_itemsValid = false;
  mutable std::mutex m_snapshotMutex;
  std::shared_ptr<const ListSnapshot> m_snapshot;
  std::atomic<bool> m_refreshing{false};
};

// The values of one key, in the order given.
[[nodiscard]] std::vector<std::string> paramValues(const ServiceRequest& request, std::string_view key);

// A decimal number of 1 to 9 digits with nothing around it; nullopt otherwise.
[[nodiscard]] std::optional<std::int64_t> parseDecimal(std::string_view text);

}  // namespace zelt::repo
