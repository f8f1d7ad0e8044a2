// The service's decisions that HTTP cannot easily provoke: a failing database, and the log line.
#include <gtest/gtest.h>

#include "http_server.h"
#include "repo_service.h"

namespace zelt::repo {
namespace {

// A database that is down.
class FailingStore final : public MapStore {
 public:
  ListResult list() override { return {}; }
  FindResult find(std::int64_t) override { return {}; }
  StoreStatus exists(std::string_view, std::string_view, std::string_view) override {
    return StoreStatus::Failed;
  }
  InsertResult insert(const NewEntry&) override { return {}; }
  StoreStatus remove(std::int64_t) override { return StoreStatus::Failed; }
};

ServiceRequest request(std::string method, std::vector<std::pair<std::string, std::string>> params) {
  ServiceRequest r;
  r.method = std::move(method);
  r.path = "/Repozit.php";
  r.params = std::move(params);
  return r;
}

TEST(RepoService, AFailingDatabaseIsAnswered503WithAText) {
  FailingStore store;
  RepoService service(store, {});
  const ServiceReply list = service.handle(request("GET", {{"mode", "1"}, {"version", "3"}}));
  EXPECT_EQ(list.status, 503);
  EXPECT_TRUE(list.body.starts_with("Error:"));
  EXPECT_EQ(service.handle(request("GET", {{"mode", "2"}, {"number", "1"}, {"version", "3"}})).status, 503);
  EXPECT_EQ(
      service.handle(request("POST", {{"mode", "4"}, {"ID", "1"}, {"COD", ""}, {"version", "3"}})).status,
      503);
}

TEST(RequestLog, NeverCarriesLineBreaksOrOddCharacters) {
  RequestLogRecord r;
  r.remote = "127.0.0.1";
  r.method = "GET";
  r.path = "/Repozit.php";
  r.mode = "1\nFAKE 200";
  r.version = "3";
  r.entry = std::string(40, '7');
  r.status = 400;
  r.bytesIn = 0;
  r.bytesOut = 12;
  EXPECT_EQ(formatLogLine(r), "127.0.0.1 GET /Repozit.php mode=1?FAKE?200 version=3 id=" +
                                  std::string(32, '7') + " status=400 in=0 out=12");
  EXPECT_EQ(formatLogLine(RequestLogRecord{}), "- - - mode=- version=- id=- status=0 in=0 out=0");
}

}  // namespace
}  // namespace zelt::repo
