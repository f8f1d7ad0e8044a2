// The repository service's side of a request: the query parser, the multipart/form-data parser,
// the upload body parser and the service's request handling over a scratch SQLite store.
//
// Input layout: byte 0 picks the method, the text up to the first newline is the request target
// ("/Repozit.php?mode=3&version=3"), the rest is the content of the "file" part; the same two
// pieces are also read as a Content-Type header and a multipart body.
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

#include "map_store.h"
#include "multipart.h"
#include "query.h"
#include "repo_service.h"
#include "upload_request.h"

namespace {

std::unique_ptr<zelt::repo::MapStore> g_store;
std::string g_path;
int g_uses = 0;

// The store lives in a file of its own (it runs in WAL mode, which needs one); a fresh store now
// and then keeps the uploads the fuzzer gets through from piling up.
zelt::repo::MapStore& store() {
  if (!g_store || ++g_uses > 2000) {
    g_store.reset();
    if (g_path.empty()) {
      char dir[] = "/tmp/zelt-fuzz-repo-XXXXXX";
      if (mkdtemp(dir) == nullptr) {
        std::perror("mkdtemp");
        std::abort();
      }
      g_path = std::string(dir) + "/maps.sqlite";
      std::atexit([] {
        g_store.reset();
        for (const char* suffix : {"", "-wal", "-shm"}) {
          (void)unlink((g_path + suffix).c_str());
        }
        (void)rmdir(g_path.substr(0, g_path.rfind('/')).c_str());
      });
    }
    for (const char* suffix : {"", "-wal", "-shm"}) {
      (void)unlink((g_path + suffix).c_str());
    }
    zelt::repo::StoreOpenResult opened = zelt::repo::openSqliteStore(g_path);
    if (!opened.store) {
      std::fprintf(stderr, "%s\n", opened.error.c_str());
      std::abort();
    }
    g_store = std::move(opened.store);
    g_uses = 0;
  }
  return *g_store;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) {
    return 0;
  }
  const std::string_view all(reinterpret_cast<const char*>(data) + 1, size - 1);
  const std::size_t newline = all.find('\n');
  const std::string_view target = all.substr(0, newline);
  const std::string_view content =
      newline == std::string_view::npos ? std::string_view() : all.substr(newline + 1);

  (void)zelt::repo::parseUploadBody(content);
  std::optional<std::vector<zelt::repo::UploadPart>> parts =
      zelt::repo::parseMultipartFormData(target, content);

  std::optional<zelt::repo::QueryParams> params = zelt::repo::parseQuery(target);
  if (!params) {
    return 0;
  }
  static constexpr const char* kMethods[] = {"GET", "POST", "HEAD", "PUT"};
  zelt::repo::ServiceRequest request;
  request.method = kMethods[data[0] % 4];
  const std::size_t question = target.find('?');
  request.path = std::string(target.substr(0, question));
  request.params = std::move(*params);
  if (data[0] & 0x10) {
    request.parts.push_back({"file", std::string(content)});
  } else if ((data[0] & 0x20) && parts) {
    request.parts = std::move(*parts);
  }
  zelt::repo::ServiceOptions options;
  options.hashIterations = 1;  // the hash's cost is not what is under test
  zelt::repo::RepoService service(store(), options);
  (void)service.handle(request);
  return 0;
}
