#pragma once

#include <cstdint>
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
};

struct ServiceOptions {
  unsigned hashIterations = kDefaultHashIterations;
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
class RepoService {
 public:
  RepoService(MapStore& store, ServiceOptions options) : m_store(store), m_options(options) {}

  [[nodiscard]] ServiceReply handle(const ServiceRequest& request);

 private:
  ServiceReply list();
  ServiceReply download(const ServiceRequest& request);
  ServiceReply upload(const ServiceRequest& request);
  ServiceReply remove(const ServiceRequest& request);

  MapStore& m_store;
  ServiceOptions m_options;
};

// The values of one key, in the order given.
[[nodiscard]] std::vector<std::string> paramValues(const ServiceRequest& request, std::string_view key);

// A decimal number of 1 to 9 digits with nothing around it; nullopt otherwise.
[[nodiscard]] std::optional<std::int64_t> parseDecimal(std::string_view text);

}  // namespace zelt::repo
