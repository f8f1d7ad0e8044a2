// The HTTP layer against requests a hostile client sends: bodies and headers it must refuse or
// bound, the per-address limits and their 429 answers, and connections it must close.
#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

#include "repo_test_support.h"
#include "repository/answer_scanner.h"
#include "repository/exchange_answers.h"

namespace zelt::repo::test {
namespace {

using namespace std::chrono_literals;

// A whole upload request as the manager sends it, as raw bytes.
std::string rawUpload(const std::string& author, const std::string& extraHeaders = "") {
  // The upload content as the client builds it, sent as the single 'file' part of a multipart form
  // with boundary b0undary.
  const std::string content =
      clientUploadBody(sampleInfo(author, "VAZ", "1.6"), sampleImage(author, "VAZ", "1.6"));
  const std::string body =
      "--b0undary\r\nContent-Disposition: form-data; name=\"file\"; filename=\"Data_a.tmp\"\r\n"
      "Content-Type: application/octet-stream\r\n\r\n" +
      content + "\r\n--b0undary--\r\n";
  // Content-Length is computed from the finished body, so callers can add any headers through
  // extraHeaders without breaking the length.
  return "POST /Repozit.php?mode=3&version=3 HTTP/1.1\r\nHost: x\r\nConnection: close\r\n"
         "Content-Type: multipart/form-data; boundary=b0undary\r\n" +
         extraHeaders + "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

std::string rawGet(const std::string& target, const std::string& extraHeaders = "") {
  return "GET " + target + " HTTP/1.1\r\nHost: x\r\nConnection: close\r\n" + extraHeaders + "\r\n";
}

// Each test calls start with its own options before sending anything; the store here is always
// SQLite, and port() reads back where m_service listens.
class HttpLimits : public testing::Test {
 protected:
  void start(HttpOptions options = testHttpOptions(), StoreLimits limits = {}) {
    m_store = std::make_unique<StoreHarness>(Backend::Sqlite, limits);
    ASSERT_TRUE(m_store->failure.empty()) << m_store->failure;
    m_service = std::make_unique<RunningService>(*m_store->store(), options);
  }
  int port() const { return m_service->port(); }
  // Counts entries through a fresh client's list request; tests end with it to show what refused
  // requests did not store.
  std::size_t listed() {
    const auto c = m_service->client();
    const httplib::Result r = listEntries(*c);
    EXPECT_TRUE(r && r->status == 200);
    return r ? parseEntryList(r->body).entries.size() : 0;
  }

  std::unique_ptr<StoreHarness> m_store;
  std::unique_ptr<RunningService> m_service;
};

// One request the service must refuse: a label for the trace, the raw bytes, and the status
// expected.
struct RefusedCase {
  const char* what;
  std::string request;
  int status;
};

TEST_F(HttpLimits, RequestsTheClientNeverSendsAreRefusedWithAText) {
  start();
  const std::string chunkedBody = "5\r\nhello\r\n0\r\n\r\n";
  const RefusedCase cases[] = {
      {"chunked body",
       "POST /Repozit.php?mode=3&version=3 HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n" +
           chunkedBody,
       411},
      {"compressed body", rawUpload("IVAN", "Content-Encoding: gzip\r\n"), 415},
      {"range of a download", rawGet("/Repozit.php?mode=2&number=1&version=3", "Range: bytes=0-10,0-10\r\n"),
       416},
      {"two Content-Length fields",
       "POST /Repozit.php?mode=4&version=3&ID=1&COD= HTTP/1.1\r\nHost: x\r\nContent-Length: 0\r\n"
       "Content-Length: 0\r\n\r\n",
       400},
      {"two different Content-Length fields",
       "POST /Repozit.php?mode=4&version=3&ID=1&COD= HTTP/1.1\r\nHost: x\r\nContent-Length: 0\r\n"
       "Content-Length: 5\r\n\r\nhello",
       400},
      {"PUT", "PUT /Repozit.php?mode=3&version=3 HTTP/1.1\r\nHost: x\r\nContent-Length: 0\r\n\r\n", 405},
      {"DELETE", "DELETE /Repozit.php?mode=4&version=3&ID=1 HTTP/1.1\r\nHost: x\r\n\r\n", 405},
      {"upload from a web page", rawUpload("IVAN", "Origin: https://evil.example\r\n"), 403},
      {"deletion from a web page",
       "POST /Repozit.php?mode=4&version=3&ID=1&COD= HTTP/1.1\r\nHost: x\r\nOrigin: null\r\n"
       "Content-Length: 0\r\n\r\n",
       403},
      {"body over 64 KiB",
       "POST /Repozit.php?mode=3&version=3 HTTP/1.1\r\nHost: x\r\nContent-Length: 70000\r\n\r\n" +
           std::string(70000, 'A'),
       413},
      {"3000 header fields",
       rawGet("/Repozit.php?mode=1&version=3",
              [] {
                std::string h;
                for (int i = 0; i < 3000; ++i) {
                  h += "X-A: b\r\n";
                }
                return h;
              }()),
       431},
      {"one header field of 20 000 bytes",
       rawGet("/Repozit.php?mode=1&version=3", "X-A: " + std::string(20000, 'b') + "\r\n"), 431},
      {"not HTTP", "\x16\x03\x01\x02\x05 hello\r\n\r\n", 400},
      {"no Host", "GET /Repozit.php?mode=1&version=3 HTTP/1.1\r\nConnection: close\r\n\r\n", 400},
      {"two Host fields", rawGet("/Repozit.php?mode=1&version=3", "Host: y\r\n"), 400},
  };
  // Every refusal must also carry a plain text body starting with 'Error:' in the windows-1251
  // charset, not just a bare status.
  for (const RefusedCase& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string answer = rawExchange(port(), c.request);
    EXPECT_EQ(rawStatus(answer), c.status) << answer.substr(0, 200);
    EXPECT_EQ(rawHeader(answer, "Content-Type"), "text/plain; charset=windows-1251");
    EXPECT_NE(answer.find("\r\n\r\nError:"), std::string::npos) << answer.substr(0, 200);
  }
  // cases[5] is the PUT request; its 405 answer must also name the allowed methods.
  EXPECT_EQ(rawHeader(rawExchange(port(), cases[5].request), "Allow"), "GET, HEAD, POST");
  EXPECT_EQ(listed(), 0u);
}

TEST_F(HttpLimits, AnswersArePlainTextThatBrowsersMustNotSniff) {
  start();
  // An author that looks like HTML gets stored, so the list and download answers below carry it;
  // text/plain with nosniff keeps browsers from treating it as a page.
  ASSERT_EQ(rawStatus(rawExchange(port(), rawUpload("<img src=x onerror=alert(1)>"))), 200);
  // A list, a download, a list for an older client version and an unknown path, so the error
  // answers are checked for the same headers too.
  for (const char* target : {"/Repozit.php?mode=1&version=3", "/Repozit.php?mode=2&number=1&version=3",
                                    "/Repozit.php?mode=1&version=2", "/nothing"}) {
    SCOPED_TRACE(target);
    const std::string answer = rawExchange(port(), rawGet(target));
    EXPECT_NE(rawStatus(answer), 0);
    EXPECT_EQ(rawHeader(answer, "Content-Type"), "text/plain; charset=windows-1251");
    EXPECT_EQ(rawHeader(answer, "X-Content-Type-Options"), "nosniff");
  }
}

TEST_F(HttpLimits, AnUploadWithExpectContinueIsTaken) {
  start();
  const std::string answer = rawExchange(port(), rawUpload("IVAN", "Expect: 100-continue\r\n"));
  // The interim 100 Continue comes first, then the final 200 on the same connection.
  EXPECT_TRUE(answer.starts_with("HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 200")) << answer.substr(0, 100);
  EXPECT_EQ(listed(), 1u);
}

TEST_F(HttpLimits, UploadsOfOneAddressAreLimitedPerHour) {
  HttpOptions o = testHttpOptions();
  o.uploadsPerHour = 2;
  start(o);
  EXPECT_EQ(rawStatus(rawExchange(port(), rawUpload("A1"))), 200);
  EXPECT_EQ(rawStatus(rawExchange(port(), rawUpload("A2"))), 200);
  // However the mode is written.
  std::string sneaky = rawUpload("A3");
  // %30 decodes to '0', so the target reads mode=03, and it must still be counted as an upload.
  sneaky.replace(sneaky.find("mode=3"), 6, "mode=%303");
  const std::string refused = rawExchange(port(), sneaky);
  EXPECT_EQ(rawStatus(refused), 429);
  // The hour began with the first upload moments ago, so the wait left lies between 3000 and 3600
  // seconds.
  const int retry = std::atoi(rawHeader(refused, "Retry-After").c_str());
  EXPECT_GT(retry, 3000);
  EXPECT_LE(retry, 3600);
  // Another address has its own count.
  EXPECT_EQ(rawStatus(rawExchange(port(), rawUpload("B1"), 5s, "127.0.0.2")), 200);
  EXPECT_EQ(listed(), 3u);
}

TEST_F(HttpLimits, BehindATrustedProxyTheClientAddressComesFromXRealIp) {
  HttpOptions o = testHttpOptions();
  o.uploadsPerHour = 1;
  o.maxConnectionsPerAddress = 1;
  o.trustProxy = true;
  start(o);
  // The proxy's own connections are not limited per address.
  RawConnection held(port());
  ASSERT_TRUE(held.send("GET /Repozit.php?mode=1&version=3 HTTP/1.1\r\nHost: x\r\n\r\n"));
  EXPECT_EQ(rawStatus(held.receiveAnswer()), 200);
  EXPECT_EQ(rawStatus(rawExchange(port(), rawUpload("A1", "X-Real-IP: 203.0.113.5\r\n"))), 200);
  EXPECT_EQ(rawStatus(rawExchange(port(), rawUpload("A2", "X-Real-IP: 203.0.113.5\r\n"))), 429);
  EXPECT_EQ(rawStatus(rawExchange(port(), rawUpload("A3", "X-Real-IP: 2001:db8:1:2::7\r\n"))), 200);
  // The same /64.
  EXPECT_EQ(rawStatus(rawExchange(port(), rawUpload("A4", "X-Real-IP: 2001:db8:1:2::8\r\n"))), 429);
  const std::vector<std::string> log = m_service->waitForLogLines(5);
  EXPECT_TRUE(std::any_of(log.begin(), log.end(), [](const std::string& line) {
    return line.starts_with("203.0.113.5 POST /Repozit.php mode=3 version=3 id=- status=200 in=");
  }));
  // IPv6 clients appear in the log by their /64 prefix rather than the full address.
  EXPECT_NE(std::find(log.begin(), log.end(),
                      "2001:db8:1:2::/64 POST /Repozit.php mode=3 version=3 id=- status=429 in=0 out=52"),
            log.end());
}

TEST_F(HttpLimits, DeletionAttemptsOnOneEntryAreLimitedAndLoggedWithoutTheCode) {
  HttpOptions o = testHttpOptions();
  o.deletionAttemptsPerMinute = 3;
  start(o);
  const auto c = m_service->client();
  ASSERT_EQ(uploadBody(*c, clientUploadBody(sampleInfo("IVAN", "VAZ", "1.6", "3231"),
                                            sampleImage("IVAN", "VAZ", "1.6", "3231")))
                ->body,
            "Good");
  ASSERT_EQ(
      uploadBody(*c, clientUploadBody(sampleInfo("PETR", "VAZ", "1.6"), sampleImage("PETR", "VAZ", "1.6")))
          ->body,
      "Good");
  // However the number is written, it is the same entry.
  EXPECT_EQ(deleteEntry(*c, "1", "3131")->status, 403);
  // 01 and %30%301, which decodes to 001, both name entry 1, so three attempts count against it.
  EXPECT_EQ(deleteEntry(*c, "01", "3132")->status, 403);
  EXPECT_EQ(deleteEntry(*c, "%30%301", "3133")->status, 403);
  // The right code too: attempts are counted, not failures.
  const httplib::Result limited = deleteEntry(*c, "1", "3231");
  ASSERT_TRUE(limited);
  EXPECT_EQ(limited->status, 429);
  EXPECT_GE(std::atoi(limited->get_header_value("Retry-After").c_str()), 1);
  EXPECT_LE(std::atoi(limited->get_header_value("Retry-After").c_str()), 60);
  // The client must read the 429 body as a failure, so it does not report a deletion that did not
  // happen.
  EXPECT_FALSE(deleteAnswerSucceeded(limited->body));
  // Other entries and other addresses are not held up.
  EXPECT_EQ(deleteEntry(*c, "2", "")->body, "GoodF");
  const std::string other = rawExchange(
      port(),
      "POST /Repozit.php?mode=4&version=3&ID=1&COD=3231 HTTP/1.1\r\nHost: x\r\nConnection: close\r\n"
      "Content-Length: 0\r\n\r\n",
      5s, "127.0.0.2");
  EXPECT_EQ(rawStatus(other), 200) << other;

  const std::vector<std::string> log = m_service->waitForLogLines(9);
  bool named = false;
  // No log line may contain either code that was sent, right or wrong, and one line must name the
  // address, the entry and the 60-second refusal.
  for (const std::string& line : log) {
    EXPECT_EQ(line.find("3231"), std::string::npos) << line;
    EXPECT_EQ(line.find("3133"), std::string::npos) << line;
    if (line == "127.0.0.1 too many deletion attempts for entry 1, refused for 60 s") {
      named = true;
    }
  }
  EXPECT_TRUE(named);
}

TEST_F(HttpLimits, ConnectionsAreLimitedPerAddressAndAFullServiceMakesRoomForNewAddresses) {
  HttpOptions o = testHttpOptions();
  o.maxConnectionsPerAddress = 3;
  o.maxConnections = 4;
  start(o);
  // No Connection: close here, so each of a, b and c stays open after its answer.
  const std::string list = "GET /Repozit.php?mode=1&version=3 HTTP/1.1\r\nHost: x\r\n\r\n";
  RawConnection a(port(), "127.0.0.3");
  RawConnection b(port(), "127.0.0.3");
  RawConnection c(port(), "127.0.0.3");
  // The service counts a connection once it has taken it: a request on each makes sure.
  for (const RawConnection* k : {&a, &b, &c}) {
    ASSERT_TRUE(k->send(list));
    EXPECT_EQ(rawStatus(k->receiveAnswer()), 200);
  }
  const std::string fourth = rawExchange(port(), rawGet("/Repozit.php?mode=1&version=3"), 5s, "127.0.0.3");
  EXPECT_EQ(rawStatus(fourth), 429);
  EXPECT_FALSE(rawHeader(fourth, "Retry-After").empty());
  EXPECT_EQ(rawHeader(fourth, "X-Content-Type-Options"), "nosniff");
  EXPECT_EQ(rawHeader(fourth, "Cache-Control"), "no-store");

  RawConnection d(port(), "127.0.0.4");
  ASSERT_TRUE(d.send(list));
  EXPECT_EQ(rawStatus(d.receiveAnswer()), 200);
  // Four are open. A newcomer still gets in: the oldest connection of the address holding three
  // is closed for it.
  RawConnection e(port(), "127.0.0.5");
  ASSERT_TRUE(e.send(list));
  EXPECT_EQ(rawStatus(e.receiveAnswer()), 200);
  bool closed = false;
  (void)a.receive(2s, &closed);
  EXPECT_TRUE(closed);
  // Now no address holds two more than another: a newcomer is told the service is busy.
  const std::string busy = rawExchange(port(), rawGet("/Repozit.php?mode=1&version=3"), 5s, "127.0.0.4");
  EXPECT_EQ(rawStatus(busy), 503);
  EXPECT_EQ(rawHeader(busy, "X-Content-Type-Options"), "nosniff");
  EXPECT_EQ(rawHeader(busy, "Cache-Control"), "no-store");
  // The connections that stayed are served.
  ASSERT_TRUE(b.send(list));
  EXPECT_EQ(rawStatus(b.receiveAnswer()), 200);
}

TEST_F(HttpLimits, ASlowUploadIsTakenWhileItMovesAndAStalledOneIsAnswered) {
  HttpOptions o = testHttpOptions();
  o.progressInterval = 200ms;
  o.minProgressBytes = 1024;
  start(o);
  const std::string request = rawUpload("SLOW");
  // bodyStart is just past the blank line, so the header goes in one piece and only the body is
  // paced.
  const std::size_t bodyStart = request.find("\r\n\r\n") + 4;
  // About 25 KB a second for two seconds: ten intervals, each with enough.
  {
    RawConnection slow(port());
    ASSERT_TRUE(slow.send(request.substr(0, bodyStart)));
    // 2500 bytes every 100 ms is about 5000 per 200 ms interval, well above the 1024 required.
    for (std::size_t at = bodyStart; at < request.size(); at += 2500) {
      ASSERT_TRUE(slow.send(request.substr(at, 2500)));
      std::this_thread::sleep_for(100ms);
    }
    EXPECT_EQ(rawStatus(slow.receiveAnswer()), 200);
  }
  // Half a body and then nothing: answered, not just dropped.
  RawConnection stalled(port());
  // The header plus 20000 body bytes, then silence; the next progress check finds too few bytes,
  // so 408 must come well inside one second.
  ASSERT_TRUE(stalled.send(request.substr(0, bodyStart + 20000)));
  const auto start = std::chrono::steady_clock::now();
  const std::string answer = stalled.receiveAnswer(3s);
  EXPECT_EQ(rawStatus(answer), 408) << answer;
  EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);
  // Only the slow upload was stored; the stalled one left nothing.
  EXPECT_EQ(listed(), 1u);
}

TEST_F(HttpLimits, AttemptsOnEntriesThatAreNotThereCountAgainstTheAddressOnly) {
  HttpOptions o = testHttpOptions();
  o.deletionAttemptsPerMinute = 2;
  start(o);
  const auto c = m_service->client();
  ASSERT_EQ(uploadBody(*c, clientUploadBody(sampleInfo("IVAN", "VAZ", "1.6", "3231"),
                                            sampleImage("IVAN", "VAZ", "1.6", "3231")))
                ->body,
            "Good");
  auto attempt = [&](const std::string& id, const std::string& code, const std::string& from) {
    return rawStatus(rawExchange(port(),
                                 "POST /Repozit.php?mode=4&version=3&ID=" + id + "&COD=" + code +
                                     " HTTP/1.1\r\nHost: x\r\nConnection: close\r\nContent-Length: 0\r\n\r\n",
                                 5s, from));
  };
  // One address tries a thousand numbers that are not there: eight answers (four times the limit
  // of one entry), then it is refused for the minute.
  std::vector<int> statuses;
  // Twelve attempts on the missing entries 1000 to 1011 with a per-entry limit of 2: the address
  // may make 2 times 4 = 8, so eight get 404 and four get 429.
  for (int id = 1000; id < 1012; ++id) {
    statuses.push_back(attempt(std::to_string(id), "3131", "127.0.0.9"));
  }
  EXPECT_EQ(statuses, (std::vector<int>{404, 404, 404, 404, 404, 404, 404, 404, 429, 429, 429, 429}));
  // The owner, elsewhere, deletes the map with the right code at once.
  EXPECT_EQ(attempt("1", "3231", "127.0.0.1"), 200);
  EXPECT_EQ(listed(), 0u);
}

TEST_F(HttpLimits, SlowAndIdleConnectionsAreClosedAndOthersAreServed) {
  HttpOptions o = testHttpOptions();
  // The 300 ms deadline covers the whole header, and twenty lines at 100 ms each would take two
  // seconds, so the close must come before the loop runs out.
  o.headerTimeout = 300ms;
  start(o);
  RawConnection idle(port());
  RawConnection slow(port());
  ASSERT_TRUE(slow.send("GET /Repozit.php?mode=1&version=3 HTTP/1.1\r\n"));
  bool slowClosed = false;
  bool idleClosed = false;
  // Header lines keep coming, but the header never ends: the deadline is for the whole header.
  for (int i = 0; i < 20 && !slowClosed; ++i) {
    (void)slow.send("X-A: b\r\n");
    (void)slow.receive(100ms, &slowClosed);
  }
  EXPECT_TRUE(slowClosed);
  (void)idle.receive(3s, &idleClosed);
  EXPECT_TRUE(idleClosed);
  EXPECT_EQ(listed(), 0u);
}

TEST_F(HttpLimits, AKeepAliveConnectionServesRequestsOneAfterAnother) {
  start();
  RawConnection c(port());
  for (int i = 0; i < 3; ++i) {
    // Without Connection: close, each answer is read by its length and the connection stays open
    // for the next request.
    ASSERT_TRUE(c.send("GET /Repozit.php?mode=1&version=3 HTTP/1.1\r\nHost: x\r\n\r\n"));
    const std::string answer = c.receiveAnswer();
    EXPECT_EQ(rawStatus(answer), 200);
    EXPECT_TRUE(answer.ends_with("</body></html>\n")) << answer;
  }
  ASSERT_TRUE(c.send("HEAD /Repozit.php?mode=1&version=3 HTTP/1.1\r\nHost: x\r\n\r\n"));
  // No body follows, whatever the length says: everything that comes in two seconds.
  const std::string head = c.receive(2s);
  EXPECT_EQ(rawStatus(head), 200);
  EXPECT_TRUE(head.ends_with("\r\n\r\n")) << head;
  // 28 is the length of the empty list a GET would send: 13 bytes for the opening html and body
  // line plus 15 for the closing one.
  EXPECT_EQ(rawHeader(head, "Content-Length"), "28");
}

// The size quota and the entry numbers, over HTTP on each backend.
class StoreLimitsOverHttp : public testing::TestWithParam<Backend> {};

TEST_P(StoreLimitsOverHttp, AFullRepositorySaysSoAndMakesRoomWhenEntriesGo) {
  // The quota allows each map its image size plus 200 bytes, so twice that admits A and B and
  // refuses C with 507 until entry 1 is deleted.
  Bytes image = sampleImage("A", "VAZ", "1.6");
  StoreLimits limits;
  // Room for two maps, not for three.
  limits.maxBytes = 2 * (static_cast<std::int64_t>(image.size()) + 200);
  StoreHarness store(GetParam(), limits);
  if (!store.skipReason.empty()) {
    GTEST_SKIP() << store.skipReason;
  }
  ASSERT_TRUE(store.failure.empty()) << store.failure;
  RunningService service(*store.store());
  const auto c = service.client();
  auto up = [&](const std::string& author) {
    const httplib::Result r =
        uploadBody(*c, clientUploadBody(sampleInfo(author, "VAZ", "1.6"), sampleImage(author, "VAZ", "1.6")));
    return r ? std::to_string(r->status) + " " + r->body : std::string("no answer");
  };
  EXPECT_EQ(up("A"), "200 Good");
  EXPECT_EQ(up("B"), "200 Good");
  EXPECT_EQ(up("C"), "507 Error: the repository is full");
  EXPECT_EQ(deleteEntry(*c, "1", "")->body, "GoodF");
  EXPECT_EQ(up("C"), "200 Good");
  EXPECT_EQ(up("D"), "507 Error: the repository is full");
}

TEST_P(StoreLimitsOverHttp, NumbersStartAgainAtTheSmallestFreeOneAfterTheLargest) {
  StoreLimits limits;
  // With numbers capped at 4, A to D take 1 to 4 and E is refused; the freed 2 and 3 then go to E
  // and F in order.
  limits.maxEntryId = 4;
  StoreHarness store(GetParam(), limits);
  if (!store.skipReason.empty()) {
    GTEST_SKIP() << store.skipReason;
  }
  ASSERT_TRUE(store.failure.empty()) << store.failure;
  RunningService service(*store.store());
  const auto c = service.client();
  auto up = [&](const std::string& author) {
    const httplib::Result r =
        uploadBody(*c, clientUploadBody(sampleInfo(author, "VAZ", "1.6"), sampleImage(author, "VAZ", "1.6")));
    return r ? r->body : std::string();
  };
  auto ids = [&] {
    std::string out;
    for (const RepositoryEntry& e : parseEntryList(listEntries(*c)->body).entries) {
      out += e.ID + ":" + e.Autor + " ";
    }
    return out;
  };
  for (const char* author : {"A", "B", "C", "D"}) {
    ASSERT_EQ(up(author), "Good");
  }
  EXPECT_EQ(up("E"), "Error: the repository is full");
  ASSERT_EQ(deleteEntry(*c, "2", "")->body, "GoodF");
  ASSERT_EQ(deleteEntry(*c, "3", "")->body, "GoodF");
  EXPECT_EQ(up("E"), "Good");
  EXPECT_EQ(up("F"), "Good");
  EXPECT_EQ(ids(), "1:A 2:E 3:F 4:D ");
  ASSERT_EQ(deleteEntry(*c, "1", "")->body, "GoodF");
  ASSERT_EQ(deleteEntry(*c, "2", "")->body, "GoodF");
  // The count goes on from 3: 4 is taken, so it starts again at 1.
  EXPECT_EQ(up("G"), "Good");
  // The free numbers were 1 and 2, and G gets 1, not 2, because the count wrapped past 4.
  EXPECT_EQ(ids(), "1:G 3:F 4:D ");
}

// Each backend runs both tests, and the Postgres run is skipped when the harness reports a
// skipReason.
INSTANTIATE_TEST_SUITE_P(Backends, StoreLimitsOverHttp, testing::Values(Backend::Sqlite, Backend::Postgres),
                         backendName);

}  // namespace
}  // namespace zelt::repo::test
