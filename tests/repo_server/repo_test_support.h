#pragma once

#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "http_server.h"
#include "map_store.h"
#include "repo_service.h"
#include "repository/upload_body.h"
#include "util/bytes.h"

namespace zelt::repo::test {

enum class Backend { Sqlite, Postgres };

// Test names and failure messages show the backend by name, not as raw bytes.
inline void PrintTo(Backend backend, std::ostream* os) {
  *os << (backend == Backend::Sqlite ? "SQLite" : "PostgreSQL");
}

// The HTTP limits of the tests that are not about them: a few workers and no per-address rates,
// since every test client comes from 127.0.0.1.
[[nodiscard]] HttpOptions testHttpOptions();

[[nodiscard]] std::string backendName(const testing::TestParamInfo<Backend>& info);

// A store of one backend in a place of its own: an SQLite file in a temporary folder, or a new
// database of the test process's PostgreSQL cluster.
class StoreHarness {
 public:
  explicit StoreHarness(Backend backend, StoreLimits limits = {});
  ~StoreHarness();
  StoreHarness(const StoreHarness&) = delete;
  StoreHarness& operator=(const StoreHarness&) = delete;

  [[nodiscard]] MapStore* store() { return m_store.get(); }
  // Another store on the same database, as after a restart of the service.
  [[nodiscard]] StoreOpenResult openAgain() const;
  // The SQLite file or the PostgreSQL connection string.
  [[nodiscard]] const std::string& location() const { return m_location; }
  // Closes the store, as a stopped service does.
  void close() { m_store.reset(); }

  std::string skipReason;  // the backend cannot run here
  std::string failure;     // the backend should run here but did not

 private:
  Backend m_backend;
  StoreLimits m_limits;
  std::string m_dir;
  std::string m_location;
  std::unique_ptr<MapStore> m_store;
};

// The service on a free loopback port, served in a thread of this process.
class RunningService {
 public:
  explicit RunningService(MapStore& store, HttpOptions options = testHttpOptions());
  ~RunningService();
  RunningService(const RunningService&) = delete;
  RunningService& operator=(const RunningService&) = delete;

  [[nodiscard]] std::unique_ptr<httplib::Client> client() const;
  // The log once it has at least `count` lines (waiting a few seconds at most).
  [[nodiscard]] std::vector<std::string> waitForLogLines(std::size_t count) const;
  [[nodiscard]] int port() const { return m_port; }

 private:
  RepoService m_service;
  std::unique_ptr<RepoHttpServer> m_server;
  std::thread m_thread;
  int m_port = 0;
  mutable std::mutex m_logMutex;
  mutable std::condition_variable m_logged;
  std::vector<std::string> m_log;
};

// A map image made the way the manager makes one, with the given file info and password code
// and a few recognisable curve and parameter bytes.
[[nodiscard]] Bytes sampleImage(const std::string& author, const std::string& vehicle,
                                const std::string& volume, const std::string& passwordCode = "");

// The client's file info for such a map.
[[nodiscard]] UploadFileInfo sampleInfo(const std::string& author, const std::string& vehicle,
                                        const std::string& volume, const std::string& passwordCode = "");

// The upload body exactly as the client builds it.
[[nodiscard]] std::string clientUploadBody(const UploadFileInfo& info, const Bytes& image);

// The four requests as the client sends them.
httplib::Result listEntries(httplib::Client& client, int version = 3);
httplib::Result downloadEntry(httplib::Client& client, const std::string& id, int version = 3);
httplib::Result uploadBody(httplib::Client& client, const std::string& body, int version = 3);
httplib::Result deleteEntry(httplib::Client& client, const std::string& id, const std::string& code,
                            int version = 3);

}  // namespace zelt::repo::test

namespace zelt::repo::test {

// One request written as raw bytes on a connection of its own (from `from`, a loopback address),
// and everything the service sends back until it closes the connection or `wait` has passed.
[[nodiscard]] std::string rawExchange(int port, const std::string& request,
                                      std::chrono::milliseconds wait = std::chrono::seconds(5),
                                      const std::string& from = "127.0.0.1");
// The status code of a raw answer ("HTTP/1.1 431 …"), or 0.
[[nodiscard]] int rawStatus(const std::string& answer);
// The value of a header field of a raw answer, or empty.
[[nodiscard]] std::string rawHeader(const std::string& answer, const std::string& name);
// A connection from `from` that stays open until destroyed; `fd` is -1 when it failed.
struct RawConnection {
  explicit RawConnection(int port, const std::string& from = "127.0.0.1");
  ~RawConnection();
  RawConnection(const RawConnection&) = delete;
  RawConnection& operator=(const RawConnection&) = delete;
  bool send(const std::string& bytes) const;
  // What arrives until the peer closes or `wait` passes; `closed` tells which.
  std::string receive(std::chrono::milliseconds wait, bool* closed = nullptr) const;
  // One whole answer (its header and the body its Content-Length names), waiting at most `wait`.
  std::string receiveAnswer(std::chrono::milliseconds wait = std::chrono::seconds(5)) const;
  int fd = -1;
};

}  // namespace zelt::repo::test
