#pragma once

#include <cstddef>
#include <ctime>
#include <functional>
#include <string>
#include <string_view>

#include <httplib.h>

#include "repo_service.h"

namespace zelt::repo {

struct HttpOptions {
  // An upload is 45928 bytes of map, a header of at most 1024 characters and the multipart
  // framing; nothing this service accepts comes near 64 KiB.
  std::size_t maxBodySize = 64 * 1024;
  // A keep-alive connection holds its worker thread while it is open, so there are more
  // workers than the clients a small club's repository expects at once.
  int threads = 64;
  std::size_t keepAliveMaxRequests = 100;
  std::time_t readTimeoutSeconds = 10;
  std::time_t writeTimeoutSeconds = 10;
};

// What one request leaves in the log. Only the fields named here are ever logged: never the
// query string, the password code ("COD") or a body.
struct RequestLogRecord {
  std::string remote;
  std::string method;
  std::string path;
  std::string mode;
  std::string version;
  std::string entry;  // "number" of a download or "ID" of a deletion
  int status = 0;
  std::size_t bytesIn = 0;
  std::size_t bytesOut = 0;
};

// One line without its end: "<remote> <method> <path> mode=… version=… id=… status=… in=… out=…".
// Values are cut to 32 characters and anything but letters, digits and "./:_-" becomes "?", so a
// request cannot forge log lines.
[[nodiscard]] std::string formatLogLine(const RequestLogRecord& record);

using RequestLog = std::function<void(const std::string& line)>;

// Routes "/Repozit.php" to the service, sets the size limits, time-outs and worker threads, and
// writes one log line per request. Every error status carries a text.
void mountRepoService(httplib::Server& server, RepoService& service, const HttpOptions& options,
                      RequestLog log);

// httplib's server listens with a backlog of 5: of a few dozen clients connecting at once most
// are dropped and come back only after SYN retries, seconds later, or time out. This server
// binds as httplib does and then widens the backlog.
class RepoHttpServer : public httplib::Server {
 public:
  // Port 0 takes any free port. The bound port, or -1.
  [[nodiscard]] int bindAndListen(const std::string& host, int port, int backlog = 256);
};

// A log that writes each line, with the time in UTC in front, to standard error.
[[nodiscard]] RequestLog standardErrorLog();

}  // namespace zelt::repo
