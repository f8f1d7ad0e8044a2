// The service over HTTP on loopback, against each storage backend, spoken to with the client's
// own request shapes and read with the client's own answer parsers.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <set>
#include <thread>

#include "repo_test_support.h"
#include "repository/answer_scanner.h"
#include "repository/exchange_answers.h"

namespace zelt::repo::test {
namespace {

// Each test gets a new store of its backend, a service running on it and one client. A backend
// that cannot run here skips the test, and one that should run but fails stops it in SetUp.
class ServiceOverHttp : public testing::TestWithParam<Backend> {
 protected:
  void SetUp() override {
    m_store = std::make_unique<StoreHarness>(GetParam());
    if (!m_store->skipReason.empty()) {
      GTEST_SKIP() << m_store->skipReason;
    }
    ASSERT_TRUE(m_store->failure.empty()) << m_store->failure;
    // The service keeps a reference to the harness's store, which the fixture keeps alive for as
    // long as the service.
    m_service = std::make_unique<RunningService>(*m_store->store());
    m_client = m_service->client();
  }

  // Lists with the default version and checks the answer the way the client reads it; a failed
  // request is reported and yields no entries.
  std::vector<RepositoryEntry> entries() {
    const httplib::Result r = listEntries(*m_client);
    EXPECT_TRUE(r);
    if (!r) {
      return {};
    }
    EXPECT_EQ(r->status, 200);
    const EntryListAnswer answer = parseEntryList(r->body);
    EXPECT_FALSE(answer.empty);
    EXPECT_FALSE(answer.wrongVersion);
    return answer.entries;
  }

  // Uploads a map as the client does and returns the answer text.
  std::string upload(const std::string& author, const std::string& vehicle, const std::string& volume,
                     const std::string& code = "") {
    // The image and the info come from the same arguments, so the body's header and its map agree.
    const httplib::Result r =
        uploadBody(*m_client, clientUploadBody(sampleInfo(author, vehicle, volume, code),
                                               sampleImage(author, vehicle, volume, code)));
    EXPECT_TRUE(r);
    return r ? r->body : std::string();
  }

  // Members are destroyed in reverse order: the client first, then the service, and the store
  // last, once nothing serves it.
  std::unique_ptr<StoreHarness> m_store;
  std::unique_ptr<RunningService> m_service;
  std::unique_ptr<httplib::Client> m_client;
};

TEST_P(ServiceOverHttp, AnEmptyRepositoryAnswersAListWithoutEntries) {
  const httplib::Result r = listEntries(*m_client);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 200);
  // An empty answer would tell the client that there is no access.
  EXPECT_FALSE(r->body.empty());
  const EntryListAnswer answer = parseEntryList(r->body);
  EXPECT_FALSE(answer.empty);
  EXPECT_FALSE(answer.wrongVersion);
  EXPECT_TRUE(answer.entries.empty());
}

// The first entry gets ID "1". Its last field is empty although the map was stored with code
// "3231", so the list does not give the code away.
TEST_P(ServiceOverHttp, AnUploadedMapIsListedWithItsFileInfoAndNoPasswordCode) {
  EXPECT_EQ(classifyUploadAnswer(upload("IVAN", "VAZ", "1.6", "3231")), UploadVerdict::Stored);
  const std::vector<RepositoryEntry> list = entries();
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0], (RepositoryEntry{"1", "IVAN", "VAZ", "test", "1.6", "ZTFD006", ""}));
}

// list[2] is taken as the third upload, so the list is expected in upload order, with makes and
// volumes returned byte for byte.
TEST_P(ServiceOverHttp, TheListGivesTheClientEveryMakeAndVolumeToFilterBy) {
  ASSERT_EQ(upload("IVAN", "VAZ", "1.6"), "Good");
  ASSERT_EQ(upload("PETR", "VAZ", "1.5"), "Good");
  ASSERT_EQ(upload("\xC8\xC2\xC0\xCD", "\xC3\xC0\xC7", "2.4"), "Good");  // ИВАН, ГАЗ in code page 1251
  const std::vector<RepositoryEntry> list = entries();
  ASSERT_EQ(list.size(), 3u);
  std::set<std::string> vazVolumes;
  for (const RepositoryEntry& e : list) {
    if (e.Avto == "VAZ") {
      vazVolumes.insert(e.EngineV);
    }
  }
  EXPECT_EQ(vazVolumes, (std::set<std::string>{"1.5", "1.6"}));
  EXPECT_EQ(list[2].Autor, "\xC8\xC2\xC0\xCD");
  EXPECT_EQ(list[2].Avto, "\xC3\xC0\xC7");
  EXPECT_EQ(list[2].EngineV, "2.4");
}

TEST_P(ServiceOverHttp, ADownloadIsTheUploadedMapWithItsPasswordBlanked) {
  const Bytes sent = sampleImage("IVAN", "VAZ", "1.6", "31323334");
  // The code "31323334" sits as text from byte 205 to byte 212 with a zero after it, as these
  // three checks show.
  ASSERT_EQ(sent[205], '3');
  ASSERT_EQ(sent[212], '4');
  ASSERT_EQ(sent[213], 0);
  const httplib::Result up =
      uploadBody(*m_client, clientUploadBody(sampleInfo("IVAN", "VAZ", "1.6", "31323334"), sent));
  ASSERT_TRUE(up);
  ASSERT_EQ(up->body, "Good");

  const httplib::Result r = downloadEntry(*m_client, entries().at(0).ID);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 200);
  const DownloadAnswer answer = parseDownloadAnswer(r->body);
  ASSERT_EQ(answer.verdict, DownloadVerdict::Map);
  ASSERT_EQ(answer.mapFile.size(), 45928u);

  // Bytes 205 to 221 of the download must be the blank form: a zero, eleven spaces and five zeros.
  // Copying the sent bytes back over that range must then give the sent map, so nothing else
  // changed.
  const Bytes passwordBytes(answer.mapFile.begin() + 205, answer.mapFile.begin() + 222);
  EXPECT_EQ(passwordBytes,
            (Bytes{0x00, ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', 0, 0, 0, 0, 0}));
  Bytes rest = answer.mapFile;
  std::copy(sent.begin() + 205, sent.begin() + 222, rest.begin() + 205);
  EXPECT_EQ(rest, sent);
}

TEST_P(ServiceOverHttp, AnUploadWithoutAuthorIsRefusedAndNothingIsStored) {
  const Bytes image = sampleImage("", "VAZ", "1.6");
  // The client refuses an author of spaces itself…
  EXPECT_FALSE(buildUploadBody(sampleInfo("   ", "VAZ", "1.6"), image).ok);
  // …and the service refuses it, and an empty one, from any client.
  const std::string header = "$#   $#VAZ$#test$#1.6$#ZTFD006$#$";
  // Each body is the header's length in decimal, then the header, then the image; for the first
  // header that length is 33.
  for (const std::string& h : {header, std::string("$#$#VAZ$#test$#1.6$#ZTFD006$#$")}) {
    const httplib::Result r =
        uploadBody(*m_client, std::to_string(h.size()) + h + std::string(image.begin(), image.end()));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 400);
    EXPECT_EQ(classifyUploadAnswer(r->body), UploadVerdict::Failed) << r->body;
  }
  EXPECT_TRUE(entries().empty());
}

// Duplicates are matched on make, volume and author without regard to case, also for
// code-page-1251 letters; the password code plays no part, and another volume counts as a new map.
// Three maps remain: IVAN at 1.6, the first 1251 author, and IVAN at 1.5.
TEST_P(ServiceOverHttp, ASecondMapOfTheSameMakeVolumeAndAuthorIsRefusedAsExisting) {
  EXPECT_EQ(classifyUploadAnswer(upload("IVAN", "VAZ", "1.6")), UploadVerdict::Stored);
  EXPECT_EQ(classifyUploadAnswer(upload("IVAN", "VAZ", "1.6", "3231")), UploadVerdict::AlreadyExists);
  EXPECT_EQ(classifyUploadAnswer(upload("ivan", "vaz", "1.6")), UploadVerdict::AlreadyExists);
  EXPECT_EQ(classifyUploadAnswer(upload("\xC8\xC2\xC0\xCD", "VAZ", "1.6")), UploadVerdict::Stored);
  EXPECT_EQ(classifyUploadAnswer(upload("\xE8\xE2\xE0\xED", "VAZ", "1.6")), UploadVerdict::AlreadyExists);
  EXPECT_EQ(classifyUploadAnswer(upload("IVAN", "VAZ", "1.5")), UploadVerdict::Stored);
  EXPECT_EQ(entries().size(), 3u);
}

// Six threads send the same body at once, each on its own client. Exactly one may be stored and
// the other five must see File_exist; any other answer is counted in neither.
TEST_P(ServiceOverHttp, SimultaneousUploadsOfOneMapStoreItOnce) {
  const std::string body =
      clientUploadBody(sampleInfo("IVAN", "VAZ", "1.6", "3231"), sampleImage("IVAN", "VAZ", "1.6", "3231"));
  std::atomic<int> stored = 0;
  std::atomic<int> existing = 0;
  std::vector<std::thread> threads;
  for (int i = 0; i < 6; ++i) {
    threads.emplace_back([&] {
      const std::unique_ptr<httplib::Client> c = m_service->client();
      const httplib::Result r = uploadBody(*c, body);
      if (r && r->body == "Good") {
        ++stored;
      } else if (r && r->body == "File_exist") {
        ++existing;
      }
    });
  }
  for (std::thread& t : threads) {
    t.join();
  }
  EXPECT_EQ(stored.load(), 1);
  EXPECT_EQ(existing.load(), 5);
  EXPECT_EQ(entries().size(), 1u);
}

TEST_P(ServiceOverHttp, DeletionNeedsTheCodeOfTheRightPassword) {
  ASSERT_EQ(upload("IVAN", "VAZ", "1.6", "3231"), "Good");
  const std::string id = entries().at(0).ID;
  // A wrong code, an empty one and "32", a prefix of the right code, are all refused with 403.
  for (const std::string& wrong : {std::string("3131"), std::string(""), std::string("32")}) {
    const httplib::Result r = deleteEntry(*m_client, id, wrong);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 403);
    EXPECT_FALSE(deleteAnswerSucceeded(r->body)) << r->body;
  }
  // A request with no COD at all is also refused, and the entry is still listed.
  const httplib::Result noCode = m_client->Post("/Repozit.php?mode=4&version=3&ID=" + id);
  ASSERT_TRUE(noCode);
  EXPECT_EQ(noCode->status, 403);
  EXPECT_EQ(entries().size(), 1u);

  const httplib::Result right = deleteEntry(*m_client, id, "3231");
  ASSERT_TRUE(right);
  EXPECT_EQ(right->status, 200);
  EXPECT_TRUE(deleteAnswerSucceeded(right->body)) << right->body;
  EXPECT_TRUE(entries().empty());
}

TEST_P(ServiceOverHttp, AMapStoredWithoutPasswordCanBeDeletedByAnyone) {
  ASSERT_EQ(upload("IVAN", "VAZ", "1.6"), "Good");
  ASSERT_EQ(upload("PETR", "VAZ", "1.6"), "Good");
  // With no password stored, any code or none deletes the entry, and each success is answered
  // "GoodF".
  const httplib::Result withAnyCode = deleteEntry(*m_client, "1", "414243");
  ASSERT_TRUE(withAnyCode);
  EXPECT_EQ(withAnyCode->body, "GoodF");
  const httplib::Result withNone = deleteEntry(*m_client, "2", "");
  ASSERT_TRUE(withNone);
  EXPECT_EQ(withNone->body, "GoodF");
  EXPECT_TRUE(entries().empty());
}

TEST_P(ServiceOverHttp, AClientOfAnotherVersionGetsTheWrongItemAndChangesNothing) {
  ASSERT_EQ(upload("IVAN", "VAZ", "1.6"), "Good");
  // The helpers default to version 3, so 2, 4 and 0 are all other versions. Each of the four modes
  // must report that and change nothing, so the one entry stays.
  for (const int version : {2, 4, 0}) {
    const httplib::Result l = listEntries(*m_client, version);
    ASSERT_TRUE(l);
    EXPECT_EQ(l->status, 200);
    EXPECT_TRUE(parseEntryList(l->body).wrongVersion);

    const httplib::Result d = downloadEntry(*m_client, "1", version);
    ASSERT_TRUE(d);
    EXPECT_EQ(parseDownloadAnswer(d->body).verdict, DownloadVerdict::WrongVersion);

    const httplib::Result u = uploadBody(
        *m_client, clientUploadBody(sampleInfo("PETR", "VAZ", "1.6"), sampleImage("PETR", "VAZ", "1.6")),
        version);
    ASSERT_TRUE(u);
    EXPECT_EQ(classifyUploadAnswer(u->body), UploadVerdict::Failed);

    const httplib::Result x = deleteEntry(*m_client, "1", "", version);
    ASSERT_TRUE(x);
    EXPECT_FALSE(deleteAnswerSucceeded(x->body));
  }
  EXPECT_EQ(entries().size(), 1u);
}

TEST_P(ServiceOverHttp, UnknownEntriesAreNotFound) {
  ASSERT_EQ(upload("IVAN", "VAZ", "1.6"), "Good");
  // Only entry 1 exists, so number 2 is unknown to both download and delete.
  const httplib::Result d = downloadEntry(*m_client, "2");
  ASSERT_TRUE(d);
  EXPECT_EQ(d->status, 404);
  EXPECT_EQ(parseDownloadAnswer(d->body).verdict, DownloadVerdict::NothingFound);
  const httplib::Result x = deleteEntry(*m_client, "2", "");
  ASSERT_TRUE(x);
  EXPECT_EQ(x->status, 404);
  EXPECT_FALSE(deleteAnswerSucceeded(x->body));
}

// One row of the table below: a label, the method, the target and the status expected.
struct MalformedCase {
  const char* what;
  const char* method;
  const char* target;
  int status;
};

// Each request must get its expected status and a body starting with "Error:". One entry is stored
// first, so a request that changed or deleted it would show in the final count.
TEST_P(ServiceOverHttp, MalformedRequestsGetAnErrorTextAndA4xxStatus) {
  ASSERT_EQ(upload("IVAN", "VAZ", "1.6"), "Good");
  const MalformedCase cases[] = {
      {"no version", "GET", "/Repozit.php?mode=1", 400},
      {"version not a number", "GET", "/Repozit.php?mode=1&version=3a", 400},
      {"two versions", "GET", "/Repozit.php?mode=1&version=3&version=4", 400},
      {"no mode", "GET", "/Repozit.php?version=3", 400},
      {"unknown mode", "GET", "/Repozit.php?mode=5&version=3", 400},
      {"mode not a number", "GET", "/Repozit.php?mode=1;&version=3", 400},
      {"list by POST", "POST", "/Repozit.php?mode=1&version=3", 405},
      {"upload by GET", "GET", "/Repozit.php?mode=3&version=3", 405},
      {"delete by GET", "GET", "/Repozit.php?mode=4&version=3&ID=1&COD=", 405},
      {"download without number", "GET", "/Repozit.php?mode=2&version=3", 400},
      {"download of a word", "GET", "/Repozit.php?mode=2&number=1%20OR%201=1&version=3", 400},
      {"download of 1=1", "GET", "/Repozit.php?mode=2&number=1=1&version=3", 400},
      {"broken percent escape", "GET", "/Repozit.php?mode=2&number=%2&version=3", 400},
      {"download of a negative number", "GET", "/Repozit.php?mode=2&number=-1&version=3", 400},
      {"download of number 0", "GET", "/Repozit.php?mode=2&number=0&version=3", 400},
      {"download of a number too long", "GET", "/Repozit.php?mode=2&number=123456789&version=3", 400},
      {"delete without ID", "POST", "/Repozit.php?mode=4&version=3&COD=", 400},
      {"delete with two IDs", "POST", "/Repozit.php?mode=4&version=3&ID=1&ID=2&COD=", 400},
      {"delete with two codes", "POST", "/Repozit.php?mode=4&version=3&ID=1&COD=&COD=41", 400},
      {"upload without body", "POST", "/Repozit.php?mode=3&version=3", 400},
      {"unknown path", "GET", "/Repozit.php.bak?mode=1&version=3", 404},
  };
  for (const MalformedCase& c : cases) {
    // Adds the case's label to any failure inside this iteration.
    SCOPED_TRACE(c.what);
    const httplib::Result r =
        std::string(c.method) == "GET" ? m_client->Get(c.target) : m_client->Post(c.target);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, c.status);
    EXPECT_FALSE(r->body.empty());
    EXPECT_TRUE(r->body.starts_with("Error:")) << r->body;
  }
  EXPECT_EQ(entries().size(), 1u);
}

TEST_P(ServiceOverHttp, MalformedUploadsAreRefusedAndNothingIsStored) {
  const Bytes image = sampleImage("IVAN", "VAZ", "1.6");
  const std::string imageText(image.begin(), image.end());
  const std::string good = clientUploadBody(sampleInfo("IVAN", "VAZ", "1.6"), image);
  // The first three bodies are empty, one byte short and one byte long. The IVAN header has 34
  // characters, so "33" is one short. "te$t" keeps 34, "*&x&*" makes 35 and the code "ab" makes
  // 36, so every other case has a correct length prefix.
  const std::string cases[] = {
      "",
      good.substr(0, good.size() - 1),
      good + "x",
      "33$#IVAN$#VAZ$#test$#1.6$#ZTFD006$#$" + imageText,    // length one short
      "34$#IVAN$#VAZ$#te$t$#1.6$#ZTFD006$#$" + imageText,    // "$" would break the list
      "35$#IVAN$#VAZ$#*&x&*$#1.6$#ZTFD006$#$" + imageText,   // a version item in the list
      "36$#IVAN$#VAZ$#test$#1.6$#ZTFD006$#ab$" + imageText,  // code not upper-case hexadecimal
  };
  for (const std::string& body : cases) {
    const httplib::Result r = uploadBody(*m_client, body);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 400);
    EXPECT_EQ(classifyUploadAnswer(r->body), UploadVerdict::Failed) << r->body;
  }
  // The file part must be called "file".
  const httplib::MultipartFormDataItems wrongName = {
      {"data", good, "Data_a.tmp", "application/octet-stream"}};
  const httplib::Result r = m_client->Post("/Repozit.php?mode=3&version=3", wrongName);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 400);
  EXPECT_TRUE(entries().empty());
}

TEST_P(ServiceOverHttp, OversizedRequestsAreRefused) {
  // A 70000-byte body is refused with 413 and a non-empty text.
  const httplib::Result big = uploadBody(*m_client, std::string(70000, 'A'));
  ASSERT_TRUE(big);
  EXPECT_EQ(big->status, 413);
  EXPECT_FALSE(big->body.empty());

  // The long target goes through a new client and so its own connection; any 4xx status passes.
  const std::unique_ptr<httplib::Client> fresh = m_service->client();
  const httplib::Result longTarget = fresh->Get("/Repozit.php?mode=1&version=3&x=" + std::string(10000, 'a'));
  ASSERT_TRUE(longTarget);
  EXPECT_GE(longTarget->status, 400);
  EXPECT_LT(longTarget->status, 500);
  EXPECT_TRUE(entries().empty());
}

TEST_P(ServiceOverHttp, NumbersOfDeletedEntriesAreNotReused) {
  ASSERT_EQ(upload("IVAN", "VAZ", "1.6"), "Good");
  ASSERT_EQ(upload("PETR", "VAZ", "1.6"), "Good");
  // After entry 2 is deleted, the next upload gets 3, so a deleted number is not handed out again.
  ASSERT_EQ(deleteEntry(*m_client, "2", "")->body, "GoodF");
  ASSERT_EQ(upload("OLEG", "VAZ", "1.6"), "Good");
  const std::vector<RepositoryEntry> list = entries();
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].ID, "1");
  EXPECT_EQ(list[1].ID, "3");
}

TEST_P(ServiceOverHttp, StoredMapsAndPasswordsSurviveARestart) {
  ASSERT_EQ(upload("IVAN", "VAZ", "1.6", "3231"), "Good");
  // The client, service and store are closed in that order, as in a service restart, before a new
  // store is opened on the same database.
  m_client.reset();
  m_service.reset();
  m_store->close();

  StoreOpenResult reopened = m_store->openAgain();
  ASSERT_TRUE(reopened.store) << reopened.error;
  m_service = std::make_unique<RunningService>(*reopened.store);
  m_client = m_service->client();
  ASSERT_EQ(entries().size(), 1u);
  EXPECT_EQ(deleteEntry(*m_client, "1", "3131")->status, 403);
  EXPECT_EQ(deleteEntry(*m_client, "1", "3231")->body, "GoodF");
  // The service refers to the local reopened store, so it is stopped here while that store still
  // exists.
  m_client.reset();
  m_service.reset();
}

TEST_P(ServiceOverHttp, EachRequestIsLoggedOnOneLineWithoutThePasswordCode) {
  ASSERT_EQ(upload("IVAN", "VAZ", "1.6", "5A5A5A5A"), "Good");
  ASSERT_EQ(deleteEntry(*m_client, "1", "5B5B5B5B")->status, 403);
  ASSERT_EQ(deleteEntry(*m_client, "1", "5A5A5A5A")->body, "GoodF");
  // A line is written once the answer has gone out, by the worker that sent it: the lines of
  // requests that follow each other closely may come in either order.
  const std::vector<std::string> log = m_service->waitForLogLines(3);
  ASSERT_EQ(log.size(), 3u);
  auto logged = [&](const std::string& line) { return std::find(log.begin(), log.end(), line) != log.end(); };
  // in=45972 is the upload body: two length digits, the 42-byte header carrying code 5A5A5A5A, and
  // the 45928-byte image. out counts answer bytes: 4 for "Good" and 5 for "GoodF".
  EXPECT_TRUE(logged("127.0.0.1 POST /Repozit.php mode=3 version=3 id=- status=200 in=45972 out=4"));
  EXPECT_TRUE(logged("127.0.0.1 POST /Repozit.php mode=4 version=3 id=1 status=403 in=0 out=21"));
  EXPECT_TRUE(logged("127.0.0.1 POST /Repozit.php mode=4 version=3 id=1 status=200 in=0 out=5"));
  // No line may contain either code or a newline.
  for (const std::string& line : log) {
    EXPECT_EQ(line.find("5A5A"), std::string::npos) << line;
    EXPECT_EQ(line.find("5B5B"), std::string::npos) << line;
    EXPECT_EQ(line.find('\n'), std::string::npos);
  }
}

// backendName gives the instances the suffixes "Sqlite" and "Postgres".
INSTANTIATE_TEST_SUITE_P(Backends, ServiceOverHttp, testing::Values(Backend::Sqlite, Backend::Postgres),
                         backendName);

}  // namespace
}  // namespace zelt::repo::test
