/*
 * Test helpers that set up a repository store and an HTTP service and talk to them. StoreHarness
 * opens a store in its own SQLite folder or in a new PostgreSQL database, and records a skip
 * reason or a failure instead of throwing. RunningService serves a given store on a loopback port
 * from a background thread and collects the server's log lines for tests to wait on. The request
 * helpers build the client's four query shapes for httplib. RawConnection and the raw* functions
 * write bytes on a plain socket and pick a status or a header field out of the answer text.
 */
#include "repo_test_support.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <stdlib.h>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>

#include "http_server.h"
#include "maps/map_image.h"
#include "password_hash.h"
#include "pg_cluster.h"

namespace zelt::repo::test {

// Gives each parameterised test a name suffix; any value other than Sqlite gets "Postgres".
std::string backendName(const testing::TestParamInfo<Backend>& info) {
  return info.param == Backend::Sqlite ? "Sqlite" : "Postgres";
}

HttpOptions testHttpOptions() {
  HttpOptions o;
  o.readWorkers = 2;
  o.writeWorkers = 2;
  o.uploadsPerHour = 0;
  o.deletionAttemptsPerMinute = 0;
  return o;
}

// Errors leave store() null and fill failure or skipReason instead of throwing, so SetUp can turn
// them into a failed or skipped test.
StoreHarness::StoreHarness(Backend backend, StoreLimits limits) : m_backend(backend), m_limits(limits) {
  if (backend == Backend::Sqlite) {
    // mkdtemp replaces the six X characters in place, so the array must be writable, and
    // afterwards it holds the folder's name.
    char pattern[] = "/tmp/zelt-repo-test.XXXXXX";
    if (mkdtemp(pattern) == nullptr) {
      failure = "cannot make a temporary folder";
      return;
    }
    m_dir = pattern;
    m_location = m_dir + "/repo.sqlite";
  } else {
    PgCluster& cluster = PgCluster::instance();
    m_location = cluster.createDatabase();
    // An empty location means no database was made; whether the cluster reports itself unavailable
    // decides between skipping and failing.
    if (m_location.empty()) {
      (cluster.unavailable() ? skipReason : failure) = cluster.problem();
      return;
    }
  }
  // The first store is opened the same way as any later reopening, so both use the same location
  // and limits.
  StoreOpenResult opened = openAgain();
  if (!opened.store) {
    failure = opened.error;
    return;
  }
  m_store = std::move(opened.store);
}

// The store is closed before the folder is removed, so the SQLite file is no longer open when it
// is deleted. remove_all reports through the error code rather than throwing. m_dir stays empty
// for PostgreSQL, so nothing is removed there.
StoreHarness::~StoreHarness() {
  m_store.reset();
  if (!m_dir.empty()) {
    std::error_code ignored;
    std::filesystem::remove_all(m_dir, ignored);
  }
}

StoreOpenResult StoreHarness::openAgain() const {
  return m_backend == Backend::Sqlite ? openSqliteStore(m_location, m_limits)
                                      : openPostgresStore(m_location, 4, m_limits);
}

// m_service is declared before m_server and built in the initialiser list, so the server is handed
// a service that already exists.
RunningService::RunningService(MapStore& store, HttpOptions options)
    : m_service(store, ServiceOptions{kMinHashIterations}) {
  m_server = std::make_unique<RepoHttpServer>(m_service, options, [this](const std::string& line) {
    {
      std::lock_guard lock(m_logMutex);
      m_log.push_back(line);
    }
    m_logged.notify_all();
  });
  // Connections wait in the listening socket's queue until run() takes them.
  m_port = m_server->bindAndListen("127.0.0.1", 0);
  // The constructor returns with the socket already listening, so a test can connect at once while
  // run() serves on its own thread.
  m_thread = std::thread([this] { m_server->run(); });
}

// stop() is called before join() so the serving thread is asked to end before it is waited for.
// The server is reset here, before m_log and its mutex are destroyed, because its log callback
// refers to them.
RunningService::~RunningService() {
  m_server->stop();
  m_thread.join();
  m_server.reset();
}

// Each call makes a new client on the service's port, so concurrent threads can use one each.
std::unique_ptr<httplib::Client> RunningService::client() const {
  auto c = std::make_unique<httplib::Client>("127.0.0.1", m_port);
  c->set_connection_timeout(10, 0);
  c->set_read_timeout(30, 0);
  c->set_write_timeout(30, 0);
  return c;
}

std::vector<std::string> RunningService::waitForLogLines(std::size_t count) const {
  std::unique_lock lock(m_logMutex);
  // After at most ten seconds the log is returned as it is, even with fewer than count lines, so
  // callers must check the size.
  m_logged.wait_for(lock, std::chrono::seconds(10), [&] { return m_log.size() >= count; });
  return m_log;
}

// Only the fields and bytes set here differ from a default MapImage; sampleInfo with the same
// arguments describes the same map.
Bytes sampleImage(const std::string& author, const std::string& vehicle, const std::string& volume,
                  const std::string& passwordCode) {
  MapImage map;
  map.setFieldText(FileInfoField::Author, author);
  map.setFieldText(FileInfoField::Vehicle, vehicle);
  map.setFieldText(FileInfoField::EngineVolume, volume);
  map.setFieldText(FileInfoField::Note, "test");
  map.setPasswordCode(passwordCode);
  map.calibration().setValue(0, 0, 12.5);
  map.calibration().setValue(208, 26, -3.0);
  map.params()[0] = 0xA5;
  map.params()[63] = 0x5A;
  return map.image();
}

// Note is "test" as in sampleImage, so the info and the image agree.
UploadFileInfo sampleInfo(const std::string& author, const std::string& vehicle, const std::string& volume,
                          const std::string& passwordCode) {
  UploadFileInfo info;
  info.author = author;
  info.vehicle = vehicle;
  info.note = "test";
  info.engineVolume = volume;
  info.mapMagic = "ZTFD006";
  info.password = passwordCode;
  return info;
}

// Only the body bytes are copied into the string; the result's ok flag is not read here.
std::string clientUploadBody(const UploadFileInfo& info, const Bytes& image) {
  const UploadBody body = buildUploadBody(info, image);
  return std::string(body.body.begin(), body.body.end());
}

// The query always carries mode and version; the four helpers use mode 1 to list, 2 to download, 3
// to upload and 4 to delete.
httplib::Result listEntries(httplib::Client& client, int version) {
  return client.Get("/Repozit.php?mode=1&version=" + std::to_string(version));
}

httplib::Result downloadEntry(httplib::Client& client, const std::string& id, int version) {
  return client.Get("/Repozit.php?mode=2&number=" + id + "&version=" + std::to_string(version));
}

httplib::Result uploadBody(httplib::Client& client, const std::string& body, int version) {
  // The body travels as a single multipart part named "file" with a fixed file name.
  const httplib::MultipartFormDataItems items = {{"file", body, "Data_a.tmp", "application/octet-stream"}};
  return client.Post("/Repozit.php?mode=3&version=" + std::to_string(version), items);
}

httplib::Result deleteEntry(httplib::Client& client, const std::string& id, const std::string& code,
                            int version) {
  // ID and COD are appended as given, without percent-encoding, to the query of a POST without a
  // body.
  return client.Post("/Repozit.php?mode=4&version=" + std::to_string(version) + "&ID=" + id + "&COD=" + code);
}

}  // namespace zelt::repo::test

namespace zelt::repo::test {

// Binding to `from` before connecting makes the service see that loopback address as the peer,
// while local port 0 lets the system pick one. If socket, bind or connect fails, the descriptor is
// closed and fd is -1.
RawConnection::RawConnection(int port, const std::string& from) {
  fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    return;
  }
  sockaddr_in local{};
  local.sin_family = AF_INET;
  inet_pton(AF_INET, from.c_str(), &local.sin_addr);
  sockaddr_in remote{};
  remote.sin_family = AF_INET;
  remote.sin_port = htons(static_cast<std::uint16_t>(port));
  inet_pton(AF_INET, "127.0.0.1", &remote.sin_addr);
  if (::bind(fd, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0 ||
      ::connect(fd, reinterpret_cast<const sockaddr*>(&remote), sizeof remote) != 0) {
    ::close(fd);
    fd = -1;
  }
}

RawConnection::~RawConnection() {
  if (fd >= 0) {
    ::close(fd);
  }
}

// send may write only part of the buffer, so the loop resumes at the sent offset. MSG_NOSIGNAL
// turns a closed peer into an error return rather than a SIGPIPE. With fd already -1 the result is
// false without trying.
bool RawConnection::send(const std::string& bytes) const {
  std::size_t sent = 0;
  while (fd >= 0 && sent < bytes.size()) {
    const ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) {
      return false;
    }
    sent += static_cast<std::size_t>(n);
  }
  return fd >= 0;
}

// Each poll waits only for the time left. A timeout or a poll error ends the read with closed
// still false, while recv returning 0 or an error marks the connection closed.
std::string RawConnection::receive(std::chrono::milliseconds wait, bool* closed) const {
  std::string out;
  if (closed != nullptr) {
    *closed = false;
  }
  const auto deadline = std::chrono::steady_clock::now() + wait;
  while (fd >= 0) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      break;
    }
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) {
      break;
    }
    char buffer[65536];
    const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
    if (n <= 0) {
      if (closed != nullptr) {
        *closed = true;
      }
      break;
    }
    out.append(buffer, static_cast<std::size_t>(n));
  }
  return out;
}

std::string RawConnection::receiveAnswer(std::chrono::milliseconds wait) const {
  std::string out;
  const auto deadline = std::chrono::steady_clock::now() + wait;
  for (;;) {
    const std::size_t headEnd = out.find("\r\n\r\n");
    if (headEnd != std::string::npos) {
      const std::string length = rawHeader(out, "Content-Length");
      // The answer is complete once the head and the body length it names have arrived. For
      // example, a head whose blank line starts at index 100 with Content-Length 4 needs 108
      // bytes. A missing field reads as 0 through atol, so the head alone is then enough.
      if (out.size() >= headEnd + 4 + static_cast<std::size_t>(std::atol(length.c_str()))) {
        return out;
      }
    }
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      return out;
    }
    bool closed = false;
    // Reads in slices of at most 20 ms, so completeness is checked again soon after each chunk
    // instead of waiting for the service to close.
    const std::string more = receive(std::min(left, std::chrono::milliseconds(20)), &closed);
    out += more;
    if (closed) {
      return out;
    }
  }
}

std::string rawExchange(int port, const std::string& request, std::chrono::milliseconds wait,
                        const std::string& from) {
  RawConnection c(port, from);
  if (!c.send(request)) {
    // The service may answer and close before it has read everything.
    return c.receive(std::chrono::milliseconds(500));
  }
  return c.receive(wait);
}

// For "HTTP/1.1 404 Not Found", the three characters from index 9 give 404. Other protocol texts,
// and answers shorter than 12 characters, give 0.
int rawStatus(const std::string& answer) {
  if (!answer.starts_with("HTTP/1.1 ") || answer.size() < 12) {
    return 0;
  }
  return std::atoi(answer.substr(9, 3).c_str());
}

// Only the head before the blank line is searched. Each search starts just after a CRLF, so the
// status line is never taken as a field. The name matches without regard to case but needs the
// colon right after it, so "Content-Length" does not match "Content-Length-X". The last field has
// no CRLF after it and is read to the end of head; leading spaces of the value are dropped.
std::string rawHeader(const std::string& answer, const std::string& name) {
  const std::string head = answer.substr(0, answer.find("\r\n\r\n"));
  std::size_t at = 0;
  while ((at = head.find("\r\n", at)) != std::string::npos) {
    at += 2;
    const std::size_t colon = head.find(':', at);
    const std::size_t end = head.find("\r\n", at);
    if (colon == std::string::npos || colon > end) {
      continue;
    }
    if (strncasecmp(head.c_str() + at, name.c_str(), name.size()) == 0 && colon - at == name.size()) {
      std::string value =
          head.substr(colon + 1, end == std::string::npos ? std::string::npos : end - colon - 1);
      while (!value.empty() && value.front() == ' ') {
        value.erase(0, 1);
      }
      return value;
    }
  }
  return {};
}

}  // namespace zelt::repo::test
