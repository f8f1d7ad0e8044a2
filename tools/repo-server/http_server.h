#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "repo_service.h"

namespace zelt::repo {

// How the HTTP layer bounds what one client, or all of them, can take of the service.
struct HttpOptions {
  // An upload is 45928 bytes of map, a header of at most 1024 characters and the multipart
  // framing; nothing this service accepts comes near 64 KiB.
  std::size_t maxBodySize = 64 * 1024;
  // The request line and every header field together. The client's requests take a few hundred
  // bytes.
  std::uint32_t maxHeaderSize = 8 * 1024;
  // Threads that call the store: lists and downloads on one set, uploads and deletions on the
  // other, so writers never hold up readers; deletions that must check a password hash on a set
  // of their own, so that guessing never takes the writers from uploads.
  int readWorkers = 2;
  int writeWorkers = 2;
  int hashWorkers = 1;
  // Requests waiting for a worker of one set; beyond this they are answered 503 at once.
  std::size_t maxQueued = 64;
  // When every slot is taken, a newcomer from an address holding fewer connections takes the
  // place of a connection of the address holding the most.
  int maxConnections = 1000;
  int maxConnectionsPerAddress = 16;
  // From the connection (or the previous answer) to the end of the request's header fields:
  // slow and idle sockets are closed after this.
  std::chrono::milliseconds headerTimeout{5000};
  // A body and an answer must move at least minProgressBytes in each progressInterval (or be
  // done): a slow mobile link gets through, a client that stalls does not hold its slot. A body
  // that stalls is answered 408; an answer that stalls ends the connection.
  std::chrono::milliseconds progressInterval{5000};
  std::size_t minProgressBytes = 2048;
  // Answer texts held for clients that have not read them yet, counted once however many
  // clients share one (the list): beyond this, lists and downloads are answered 503 until the
  // readers catch up or are dropped for stalling.
  std::size_t maxUnsentBytes = std::size_t{64} << 20;
  std::size_t keepAliveMaxRequests = 100;
  // Per client address (IPv6: per /64, and per /48 once 16 of its /64s are counted): uploads in
  // each hour, deletion attempts of one entry in each minute (the address may try four times as
  // many in all, entries that are not there included). 0: no limit. At most one password check
  // of one address is under way at once.
  int uploadsPerHour = 20;
  int deletionAttemptsPerMinute = 5;
  // Behind a reverse proxy on this host: for connections from a loopback address, the client's
  // address is taken from the X-Real-IP header, and the per-address connection limit does not
  // apply to the proxy itself.
  bool trustProxy = false;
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

// The service at "/Repozit.php" over HTTP/1.1: one network thread that never waits for the
// database, two small sets of store workers, and the limits of HttpOptions. Requests with a
// Transfer-Encoding, a Content-Encoding, a Range or a repeated Content-Length are refused, as are
// methods other than GET, HEAD and POST and POSTs that carry a browser's Origin header. Every
// answer is plain text in code page 1251. One log line per request.
class RepoHttpServer {
 public:
  RepoHttpServer(RepoService& service, HttpOptions options, RequestLog log);
  ~RepoHttpServer();
  RepoHttpServer(const RepoHttpServer&) = delete;
  RepoHttpServer& operator=(const RepoHttpServer&) = delete;

  // Port 0 takes any free port. The bound port, or -1.
  [[nodiscard]] int bindAndListen(const std::string& host, int port, int backlog = 1024);
  // Serves until stop(); returns at once if stop() came first.
  void run();
  // From any thread: open connections are dropped, run() returns.
  void stop();

  struct Impl;  // the network side, in http_server.cpp

 private:
  std::unique_ptr<Impl> m;
};

// A log that writes each line, with the time in UTC in front, to standard error.
[[nodiscard]] RequestLog standardErrorLog();

}  // namespace zelt::repo
