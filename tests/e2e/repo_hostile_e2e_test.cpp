// zelt-repo-server as a program on loopback, against what a hostile client sends: oversized and
// encoded bodies, range and header floods, slow and idle sockets, upload floods, password
// guessing, browser requests and a database held by someone else. Each is refused or bounded,
// the service's resident memory stays under 200 MB all the while, and it keeps answering lists.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <thread>

#include "maps/map_image.h"
#include "process.h"
#include "repository/upload_body.h"

namespace zelt::test {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Binds the client to the given loopback source address before connecting, so the server sees a
// distinct client per address, such as 127.7.0.1. Returns -1 if the socket, bind or connect fails.
int connectFrom(int port, const std::string& from) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in local{};
  local.sin_family = AF_INET;
  inet_pton(AF_INET, from.c_str(), &local.sin_addr);
  sockaddr_in remote{};
  remote.sin_family = AF_INET;
  remote.sin_port = htons(static_cast<std::uint16_t>(port));
  inet_pton(AF_INET, "127.0.0.1", &remote.sin_addr);
  if (fd < 0 || ::bind(fd, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0 ||
      ::connect(fd, reinterpret_cast<const sockaddr*>(&remote), sizeof remote) != 0) {
    if (fd >= 0) {
      ::close(fd);
    }
    return -1;
  }
  return fd;
}

// What arrives on `fd` until the peer closes or `wait` passes.
std::string receiveAll(int fd, std::chrono::milliseconds wait) {
  std::string out;
  const auto deadline = Clock::now() + wait;
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    pollfd p{fd, POLLIN, 0};
    // Returns whatever has arrived once the deadline passes or poll times out, so a server that
    // never closes costs at most `wait`.
    if (left <= 0 || ::poll(&p, 1, static_cast<int>(left)) <= 0) {
      return out;
    }
    char buffer[65536];
    const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
    // 0 means the server closed the connection. That, or an error, ends the answer.
    if (n <= 0) {
      return out;
    }
    out.append(buffer, static_cast<std::size_t>(n));
  }
}

// Sends `head`, then `filler` again and again up to `total` bytes or until the service stops
// taking them, and returns the answer.
std::string sendRequest(int port, const std::string& head, const std::string& filler = "",
                        std::size_t total = 0, const std::string& from = "127.0.0.1",
                        std::chrono::milliseconds wait = 5s) {
  const int fd = connectFrom(port, from);
  if (fd < 0) {
    return {};
  }
  std::size_t sent = 0;
  // MSG_NOSIGNAL makes a send to a connection the server already closed return an error instead of
  // raising SIGPIPE in the test.
  bool open = ::send(fd, head.data(), head.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(head.size());
  while (open && !filler.empty() && sent < total) {
    pollfd p{fd, POLLOUT | POLLIN, 0};
    // Stops feeding filler as soon as the server answers, hangs up or errors, which is how an
    // early refusal of a huge body is seen within seconds.
    if (::poll(&p, 1, 2000) <= 0 || (p.revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
      break;  // an answer came, or the service stopped reading
    }
    // The non-blocking send may take only part of the filler. EAGAIN means the buffer is full, so
    // the loop polls again. sent can pass total by less than one filler.
    const ssize_t n = ::send(fd, filler.data(), filler.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n < 0 && errno != EAGAIN) {
      break;
    }
    sent += n > 0 ? static_cast<std::size_t>(n) : 0;
  }
  // The answer is still collected when sending stopped early, since a refusal is usually what
  // stopped it.
  std::string answer = receiveAll(fd, wait);
  ::close(fd);
  return answer;
}

int statusOf(const std::string& answer) {
  // For "HTTP/1.1 413 Payload…", substr(9, 3) is "413" and the result is 413. An empty answer, or
  // any other start, gives 0.
  return answer.starts_with("HTTP/1.1 ") && answer.size() >= 12 ? std::atoi(answer.substr(9, 3).c_str()) : 0;
}

std::string uploadRequest(const std::string& author, const std::string& extraHeaders = "") {
  MapImage map;
  map.setFieldText(FileInfoField::Author, author);
  map.setFieldText(FileInfoField::Vehicle, "VAZ");
  map.setFieldText(FileInfoField::EngineVolume, "1.6");
  map.setFieldText(FileInfoField::Note, "e2e");
  map.setPasswordCode(author == "LOCKED" ? "3231" : "");
  // Author "LOCKED" gets a password code both in the image and in the upload fields. Every other
  // author uploads without one.
  const UploadBody upload = buildUploadBody(
      {author, "VAZ", "e2e", "1.6", "ZTFD006", author == "LOCKED" ? "3231" : ""}, map.image());
  const std::string body =
      "--e2e\r\nContent-Disposition: form-data; name=\"file\"; filename=\"Data_a.tmp\"\r\n\r\n" +
      std::string(upload.body.begin(), upload.body.end()) + "\r\n--e2e--\r\n";
  // Content-Length is the exact size of the multipart body, so these uploads are well formed and
  // refused only for the limit under test.
  return "POST /Repozit.php?mode=3&version=3 HTTP/1.1\r\nHost: x\r\nConnection: close\r\n"
         "Content-Type: multipart/form-data; boundary=e2e\r\n" +
         extraHeaders + "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

const std::string kList =
    "GET /Repozit.php?mode=1&version=3 HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n";

// The service with a database in a folder of its own and its log in a file there; its resident
// memory is sampled every 20 ms for as long as it runs.
class RepoServerProcess {
 public:
  // `seed` changes the database between a first start (which makes the schema) and the real one.
  explicit RepoServerProcess(const std::vector<std::string>& extra = {},
                             const std::function<void(const std::string& db)>& seed = {}) {
    // mkdtemp replaces the XXXXXX in place, so it needs a writable array rather than a string
    // literal.
    char pattern[] = "/tmp/zelt-repo-e2e.XXXXXX";
    m_dir = ::mkdtemp(pattern);
    // With a seed, the service runs once to create the schema, stops, and has its database changed
    // before the real start.
    if (seed) {
      launch(extra);
      m_process->stop();
      m_process.reset();
      seed(db());
    }
    launch(extra);
    // Samples resident memory every 20 ms and keeps the maximum, so a short spike during a request
    // is still caught.
    m_sampler = std::thread([this] {
      while (!m_stop) {
        maxRssKb = std::max(maxRssKb.load(), rssKb());
        std::this_thread::sleep_for(20ms);
      }
    });
  }

  void launch(const std::vector<std::string>& extra) {
    // exec makes the shell replace itself with the server. The BackgroundProcess pid is then the
    // server's own, which rssKb and the stop signals rely on. Port 0 lets the system choose a free
    // port.
    std::string command = "exec '" + std::string(ZELT_REPO_SERVER_PATH) + "' --listen 127.0.0.1:0 --db '" +
                          db() + "' --kdf-iterations 1000";
    for (const std::string& e : extra) {
      command += " " + e;
    }
    // The server's stderr goes to the log file read by log().
    command += " 2>'" + logPath() + "'";
    m_process = std::make_unique<BackgroundProcess>(std::vector<std::string>{"/bin/sh", "-c", command});
    const std::string line = m_process->readLine(10);
    const std::size_t colon = line.rfind(':', line.find(" ("));
    port = colon == std::string::npos ? 0 : std::atoi(line.c_str() + colon + 1);
  }
  ~RepoServerProcess() {
    stop();
    std::filesystem::remove_all(m_dir);
  }

  // The time SIGTERM took to end it.
  std::chrono::milliseconds stop() {
    // The sampler is stopped and joined first, because it reads m_process, which is reset just
    // below. The timing starts after the join, so only the server's shutdown is measured.
    m_stop = true;
    if (m_sampler.joinable()) {
      m_sampler.join();
    }
    const auto start = Clock::now();
    if (m_process) {
      m_process->stop();
      m_process.reset();
    }
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
  }

  [[nodiscard]] long rssKb() const {
    // With no process this opens /proc/0/status, which does not exist, so the result is 0.
    std::ifstream status("/proc/" + std::to_string(m_process ? m_process->pid() : 0) + "/status");
    std::string line;
    while (std::getline(status, line)) {
      if (line.starts_with("VmRSS:")) {
        // VmRSS is in kB. atol skips the spaces after the colon.
        return std::atol(line.c_str() + 6);
      }
    }
    return 0;
  }
  [[nodiscard]] std::string db() const { return m_dir + "/repo.sqlite"; }
  [[nodiscard]] std::string logPath() const { return m_dir + "/server.log"; }
  [[nodiscard]] std::string log() const {
    std::ifstream in(logPath());
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // A normal client's list is answered, and quickly enough for a person.
  void expectServing() const {
    const auto start = Clock::now();
    const std::string answer = sendRequest(port, kList);
    EXPECT_EQ(statusOf(answer), 200) << answer.substr(0, 100);
    EXPECT_LT(Clock::now() - start, 2s);
  }

  int port = 0;
  // Atomic, because the sampler thread writes it while the test thread reads it.
  std::atomic<long> maxRssKb{0};

 private:
  std::string m_dir;
  std::unique_ptr<BackgroundProcess> m_process;
  std::thread m_sampler;
  std::atomic<bool> m_stop{false};
};

// 200 MiB expressed in kB, to compare with VmRSS.
constexpr long kRssLimitKb = 200 * 1024;

TEST(RepoHostileE2e, OversizedEncodedAndRangedRequestsAreRefusedWithBoundedMemory) {
  RepoServerProcess server;
  ASSERT_GT(server.port, 0);
  ASSERT_EQ(statusOf(sendRequest(server.port, uploadRequest("IVAN"))), 200);
  const std::string post = "POST /Repozit.php?mode=3&version=3 HTTP/1.1\r\nHost: x\r\n";
  std::string ranges = "Range: bytes=0-60000";
  // Starts at 20 characters and adds 8 per range, so 873 ranges later the header is 7004
  // characters long.
  while (ranges.size() < 7000) {
    ranges += ",0-60000";
  }
  struct Case {
    const char* what;
    std::string head;
    std::string filler;
    std::size_t total;
    int status;
  };
  const Case cases[] = {
      {"200 MB chunked body", post + "Transfer-Encoding: chunked\r\n\r\n",
       "8000\r\n" + std::string(0x8000, 'A') + "\r\n", 200u << 20, 411},
      {"compressed body", post + "Content-Encoding: gzip\r\nContent-Length: 1148\r\n\r\n",
       std::string(1148, 'x'), 1148, 415},
      {"200 MB body with its length", post + "Content-Length: 209715200\r\n\r\n", std::string(65536, 'A'),
       200u << 20, 413},
      {"7 KB of ranges",
       "GET /Repozit.php?mode=2&number=1&version=3 HTTP/1.1\r\nHost: x\r\n" + ranges + "\r\n\r\n", "", 0,
       416},
      {"3 000 000 header lines", "GET /Repozit.php?mode=1&version=3 HTTP/1.1\r\n",
       std::string(13000, 'X') + ": 1\r\n", 39u << 20, 431},
      {"two Content-Length fields", post + "Content-Length: 4\r\nContent-Length: 4\r\n\r\nabcd", "", 0, 400},
      {"PUT", "PUT /Repozit.php?mode=3&version=3 HTTP/1.1\r\nHost: x\r\nContent-Length: 0\r\n\r\n", "", 0,
       405},
      {"DELETE", "DELETE /Repozit.php?mode=4&version=3&ID=1&COD= HTTP/1.1\r\nHost: x\r\n\r\n", "", 0, 405},
      {"no Host", "GET /Repozit.php?mode=1&version=3 HTTP/1.1\r\n\r\n", "", 0, 400},
      {"two Host fields", "GET /Repozit.php?mode=1&version=3 HTTP/1.1\r\nHost: a\r\nHost: b\r\n\r\n", "", 0, 400},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto start = Clock::now();
    EXPECT_EQ(statusOf(sendRequest(server.port, c.head, c.filler, c.total)), c.status);
    EXPECT_LT(Clock::now() - start, 10s);
    // Each refusal is followed by a normal list, so a refused request must not leave the service
    // stuck.
    server.expectServing();
  }
  // 32 range requests at once, from addresses of their own (one address may hold 16 connections).
  std::vector<std::thread> parallel;
  std::atomic<int> refused = 0;
  for (int i = 0; i < 32; ++i) {
    parallel.emplace_back([&, i] {
      const std::string from = "127.7.0." + std::to_string(1 + i);
      refused += statusOf(sendRequest(server.port, cases[3].head, "", 0, from)) == 416 ? 1 : 0;
    });
  }
  for (std::thread& t : parallel) {
    t.join();
  }
  EXPECT_EQ(refused.load(), 32);
  server.expectServing();
  EXPECT_LT(server.maxRssKb.load(), kRssLimitKb);
  // A maximum above zero shows the sampler really read the server. Otherwise the limit check above
  // would pass on no data.
  EXPECT_GT(server.maxRssKb.load(), 0);
}

TEST(RepoHostileE2e, SlowIdleAndFloodingClientsNeitherStopServiceNorShutdown) {
  // An hourly limit of 10 uploads makes the flood below split into 10 stored and 20 refused.
  RepoServerProcess server({"--uploads-per-hour", "10"});
  ASSERT_GT(server.port, 0);
  std::vector<int> sockets;
  // 100 sockets that send a header line every second and never end, from 50 addresses…
  for (int i = 0; i < 100; ++i) {
    const int fd = connectFrom(server.port, "127.1.0." + std::to_string(1 + i / 2));
    ASSERT_GE(fd, 0);
    (void)::send(fd, "GET /Repozit.php?mode=1&version=3 HTTP/1.1\r\n", 44, MSG_NOSIGNAL);
    sockets.push_back(fd);
  }
  // …and 500 that send nothing, from 50 more.
  for (int i = 0; i < 500; ++i) {
    const int fd = connectFrom(server.port, "127.2.0." + std::to_string(1 + i / 10));
    ASSERT_GE(fd, 0);
    sockets.push_back(fd);
  }
  // One address floods uploads.
  int stored = 0;
  int limited = 0;
  for (int i = 0; i < 30; ++i) {
    const int status =
        statusOf(sendRequest(server.port, uploadRequest("FLOOD" + std::to_string(i)), "", 0, "127.3.0.1"));
    stored += status == 200 ? 1 : 0;
    limited += status == 429 ? 1 : 0;
  }
  EXPECT_EQ(stored, 10);
  EXPECT_EQ(limited, 20);
  // The twenty refusals leave one line in the log, not twenty.
  {
    const std::string log = server.log();
    std::size_t lines = 0;
    // Counts occurrences of "status=429" in the log, starting each search one byte after the
    // previous hit.
    for (std::size_t at = log.find("status=429"); at != std::string::npos; at = log.find("status=429", at + 1)) {
      ++lines;
    }
    EXPECT_EQ(lines, 1u) << log;
  }
  for (int second = 0; second < 3; ++second) {
    // Every slow socket sends one more 11-byte header line each second, and a normal list must
    // still be answered in between.
    for (int i = 0; i < 100; ++i) {
      (void)::send(sockets[static_cast<std::size_t>(i)], "X-Slow: 1\r\n", 11, MSG_NOSIGNAL);
    }
    server.expectServing();
    std::this_thread::sleep_for(1s);
  }
  // A socket over the per-address limit is told so.
  std::vector<int> crowd;
  // Sixteen open connections fill the per-address limit for 127.4.0.1. The pause lets the server
  // accept them before the seventeenth arrives.
  for (int i = 0; i < 16; ++i) {
    crowd.push_back(connectFrom(server.port, "127.4.0.1"));
  }
  std::this_thread::sleep_for(200ms);
  EXPECT_EQ(statusOf(sendRequest(server.port, kList, "", 0, "127.4.0.1")), 429);
  server.expectServing();
  EXPECT_LT(server.maxRssKb.load(), kRssLimitKb);
  // Stopping does not wait for any of them.
  EXPECT_LT(server.stop(), 3s);
  for (const int fd : sockets) {
    ::close(fd);
  }
  for (const int fd : crowd) {
    ::close(fd);
  }
}

TEST(RepoHostileE2e, ALongListThatNobodyReadsIsHeldOnceForEveryone) {
  // 20 000 entries: a list of about 5 MB.
  RepoServerProcess server({}, [](const std::string& db) {
    sqlite3* d = nullptr;
    ASSERT_EQ(sqlite3_open(db.c_str(), &d), SQLITE_OK);
    // A recursive CTE inserts 20000 rows. printf('%.200c', 'n') pads every note to 200 characters,
    // so each list entry is a few hundred bytes.
    EXPECT_EQ(sqlite3_exec(d,
                           "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 20000)"
                           " INSERT INTO maps (author, vehicle, note, engine_volume, magic, author_key,"
                           " vehicle_key, volume_key, password_hash, image) SELECT CAST('A' || i AS BLOB),"
                           " CAST('VAZ' AS BLOB), CAST(printf('%.200c', 'n') AS BLOB), CAST('1.6' AS BLOB),"
                           " CAST('ZTFD006' AS BLOB), CAST('A' || i AS BLOB), CAST('VAZ' AS BLOB),"
                           " CAST('1.6' AS BLOB), '', X'00' FROM n",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(d);
  });
  ASSERT_GT(server.port, 0);
  // 32 addresses with 15 sockets each ask for it and never read.
  std::vector<int> sockets;
  for (int i = 0; i < 480; ++i) {
    const int fd = connectFrom(server.port, "127.8.0." + std::to_string(1 + i / 15));
    ASSERT_GE(fd, 0);
    const int small = 4096;
    // A 4096-byte receive buffer lets each unread socket take only a little of the list, so the
    // server must keep the rest.
    setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    (void)::send(fd, "GET /Repozit.php?mode=1&version=3 HTTP/1.1\r\nHost: x\r\n\r\n", 50, MSG_NOSIGNAL);
    sockets.push_back(fd);
  }
  const auto until = Clock::now() + 3s;
  while (Clock::now() < until) {
    const auto start = Clock::now();
    // A 10-second wait, because the list is several megabytes. It must still arrive complete
    // within 2 s.
    const std::string answer = sendRequest(server.port, kList, "", 0, "127.0.0.1", 10s);
    EXPECT_EQ(statusOf(answer), 200);
    EXPECT_GT(answer.size(), 4900000u);
    EXPECT_LT(Clock::now() - start, 2s);
  }
  // 480 separate copies of a list of about 5 MB would be near 2.4 GB, far above kRssLimitKb.
  EXPECT_LT(server.maxRssKb.load(), kRssLimitKb);
  for (const int fd : sockets) {
    ::close(fd);
  }
}

TEST(RepoHostileE2e, PasswordGuessingIsThrottledAndLoggedWithoutCodes) {
  RepoServerProcess server;
  ASSERT_GT(server.port, 0);
  ASSERT_EQ(statusOf(sendRequest(server.port, uploadRequest("LOCKED"))), 200);
  std::vector<int> statuses;
  for (int guess = 0; guess < 8; ++guess) {
    // Guess 0 gives "31000" and guess 7 gives "31007". None matches the code set in uploadRequest.
    const std::string code = "3" + std::to_string(1000 + guess);
    statuses.push_back(statusOf(sendRequest(
        server.port, "POST /Repozit.php?mode=4&version=3&ID=1&COD=" + code +
                         " HTTP/1.1\r\nHost: x\r\nConnection: close\r\nContent-Length: 0\r\n\r\n")));
  }
  // Five wrong codes are answered 403, and from the sixth on the entry is locked with 429.
  EXPECT_EQ(statuses, (std::vector<int>{403, 403, 403, 403, 403, 429, 429, 429}));
  const std::string log = server.log();
  EXPECT_NE(log.find("127.0.0.1 too many deletion attempts for entry 1"), std::string::npos) << log;
  // The guessed codes themselves must not appear in the log.
  EXPECT_EQ(log.find("31000"), std::string::npos);
  EXPECT_EQ(log.find("31007"), std::string::npos);
  server.expectServing();
}

TEST(RepoHostileE2e, TheQuotaFillsAndFreesAndBrowsersCanNeitherRunNorPost) {
  RepoServerProcess server({"--max-size-mb", "1"});
  ASSERT_GT(server.port, 0);
  // About 22 maps fill 1 MiB; each upload from an address of its own.
  int full = 0;
  int n = 0;
  // Each upload comes from its own address, 127.5.0.(1 + n), so no single address uploads much.
  // The loop stops at the first 507 and records its index. If 507 never comes, full stays 0.
  for (; n < 40 && full == 0; ++n) {
    const std::string answer =
        sendRequest(server.port, uploadRequest("<img src=x onerror=alert(" + std::to_string(n) + ")>"), "", 0,
                    "127.5.0." + std::to_string(1 + n));
    full = statusOf(answer) == 507 ? n : 0;
  }
  EXPECT_GT(full, 10);
  const std::string list = sendRequest(server.port, kList);
  // The list is plain text with nosniff, so a browser shows the markup as text instead of running
  // it.
  EXPECT_NE(list.find("\r\nContent-Type: text/plain; charset=windows-1251\r\n"), std::string::npos);
  EXPECT_NE(list.find("\r\nX-Content-Type-Options: nosniff\r\n"), std::string::npos);
  // A page in a browser cannot delete a map without password.
  const std::string fromPage =
      "POST /Repozit.php?mode=4&version=3&ID=1&COD= HTTP/1.1\r\nHost: x\r\n"
      "Origin: https://evil.example\r\nConnection: close\r\nContent-Length: 0\r\n\r\n";
  // The same deletion as the next request, with an Origin header added, is refused with 403.
  EXPECT_EQ(statusOf(sendRequest(server.port, fromPage)), 403);
  const std::string deletion =
      "POST /Repozit.php?mode=4&version=3&ID=1&COD= HTTP/1.1\r\nHost: x\r\n"
      "Connection: close\r\nContent-Length: 0\r\n\r\n";
  // Entry 1 has no password, so an empty code deletes it.
  EXPECT_EQ(statusOf(sendRequest(server.port, deletion)), 200);
  // Deleting the entry freed quota, so an upload from a fresh address is stored again.
  EXPECT_EQ(statusOf(sendRequest(server.port, uploadRequest("AFTER"), "", 0, "127.6.0.1")), 200);
  EXPECT_LT(server.maxRssKb.load(), kRssLimitKb);
}

TEST(RepoHostileE2e, ADatabaseHeldBySomeoneElseStopsOnlyWritesAndOnlyBriefly) {
  RepoServerProcess server;
  ASSERT_GT(server.port, 0);
  ASSERT_EQ(statusOf(sendRequest(server.port, uploadRequest("IVAN"))), 200);
  struct stat st {};
  ASSERT_EQ(::stat(server.db().c_str(), &st), 0);
  // Only the owner may read or write the database file.
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(server.db().c_str(), &other), SQLITE_OK);
  // BEGIN IMMEDIATE takes the write lock at once. The DELETE stays uncommitted, so other readers
  // still see the old rows.
  ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE; DELETE FROM maps", nullptr, nullptr, nullptr), SQLITE_OK);
  const auto start = Clock::now();
  const std::string refused = sendRequest(server.port, uploadRequest("PETR"));
  // The upload gives up with 503 within 3 s instead of waiting for the lock.
  EXPECT_EQ(statusOf(refused), 503);
  EXPECT_LT(Clock::now() - start, 3s);
  const std::string list = sendRequest(server.port, kList);
  EXPECT_EQ(statusOf(list), 200);
  // Lists still work and still show IVAN, because the other connection's DELETE is not committed.
  EXPECT_NE(list.find("#IVAN$"), std::string::npos);
  sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(other);
  // Once the other connection rolls back and closes, writes are accepted again.
  EXPECT_EQ(statusOf(sendRequest(server.port, uploadRequest("PETR"))), 200);
}

}  // namespace
}  // namespace zelt::test
