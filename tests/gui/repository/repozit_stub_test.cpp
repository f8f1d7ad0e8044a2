// The repository window against answers a sound service never gives, from a stub on loopback.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QFile>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>

#include "repository_test_support.h"
#include "text/repository_texts.h"

namespace zelt::test {
namespace {

// One list entry in the marker format.
QByteArray entry(const QByteArray& id, const QByteArray& key = {}) {
  // Each field sits between "#" and "$": the ID first, then author IVAN, make VAZ, note, volume
  // 1600, a fixed tag, and finally the key, empty by default.
  return "<div>#" + id + "$#IVAN$#VAZ$#note$#1600$#ZTFD006$#" + key + "$</div>";
}

// Answers by mode; unknown modes get "Good".
struct Answers {
  // The default list has one entry with ID 7, so load and delete are enabled after opening.
  QByteArray list = entry("7");
  QByteArray download;
  QByteArray upload = "Good";
  // The stub's deletion success text is "GoodF", while an upload gets "Good".
  QByteArray remove = "GoodF";

  StubServer::Responder responder() const {
    // The responder copies the Answers, so it keeps working after the caller's Answers object is
    // gone.
    return [a = *this](const StubRequest& r) -> std::optional<QByteArray> {
      // Matching "mode=N&" with the ampersand keeps mode=1 from matching a longer number. Requests
      // with mode=3, or any other mode, fall through to the upload answer.
      if (r.target.contains("mode=1&")) return a.list;
      if (r.target.contains("mode=2&")) return a.download;
      if (r.target.contains("mode=4&")) return a.remove;
      return a.upload;
    };
  }
};

// The stub is made inside open, so each test first sets its Answers. The pointer is kept so tests
// can inspect the requests the stub received.
class RepozitOnStub : public ::testing::Test {
 protected:
  TRepozit& open(const Answers& answers) {
    stub = std::make_unique<StubServer>(answers.responder());
    return rig.open(stub->address());
  }

  TestApp app;
  RepozitRig rig{app};
  std::unique_ptr<StubServer> stub;
};

// Text between "*&" and "&*" is taken as a version refusal: the window reports it and closes.
TEST_F(RepozitOnStub, ListOfAnotherVersionClosesTheWindow) {
  Answers a;
  a.list = "<html>*&Client version not supported, use version 3&*</html>";
  TRepozit& w = open(a);
  EXPECT_EQ(rig.messages, QStringList{qtext(kRepositoryWrongVersion)});
  EXPECT_FALSE(w.isVisible());
  EXPECT_FALSE(rig.tempFileLeft());
}

// An empty list body is read as no access: the window stays open with all three buttons off.
TEST_F(RepozitOnStub, EmptyListAnswerMeansNoAccessAndLeavesTheButtonsOff) {
  Answers a;
  a.list = "";
  TRepozit& w = open(a);
  EXPECT_EQ(rig.messages, QStringList{qtext(kRepositoryNoAccess)});
  EXPECT_TRUE(w.isVisible());
  for (QPushButton* b : {w.SaveDataR, w.LoadDataR, w.DeleteDataR}) EXPECT_FALSE(b->isEnabled());
  EXPECT_FALSE(rig.tempFileLeft());
}

// A body with no "<div>" entries is a valid empty list: no message, and only upload stays on.
TEST_F(RepozitOnStub, ListWithoutEntriesLeavesOnlyTheUpload) {
  Answers a;
  a.list = "<html><body>no maps yet</body></html>";
  TRepozit& w = open(a);
  EXPECT_TRUE(rig.messages.isEmpty());
  EXPECT_EQ(w.DBGrid->rowCount(), 0);
  EXPECT_FALSE(w.Avto->isEnabled());
  EXPECT_FALSE(w.EngineVl->isEnabled());
  EXPECT_TRUE(w.SaveDataR->isEnabled());
  EXPECT_FALSE(w.LoadDataR->isEnabled());
  EXPECT_FALSE(w.DeleteDataR->isEnabled());
}

// The answer has neither the "%%%…&&&" map wrapper nor a "*&…&*" version marker. The window
// ignores it: no message, no loading window, the two-row grid and the curve value stay as they
// were.
TEST_F(RepozitOnStub, DownloadAnswerWithNeitherItemChangesNothing) {
  Answers a;
  a.list = entry("7") + entry("8");
  a.download = "<html>maintenance</html>";
  const double before = app.context().map().calibration().value(0, 0);
  TRepozit& w = open(a);
  ASSERT_EQ(w.DBGrid->rowCount(), 2);
  w.LoadDataR->click();
  ASSERT_TRUE(rig.waitExchanges(1));
  EXPECT_TRUE(rig.messages.isEmpty());
  EXPECT_TRUE(rig.loadWindowFiles.isEmpty());
  EXPECT_TRUE(w.isVisible());
  EXPECT_EQ(w.DBGrid->rowCount(), 2);
  EXPECT_DOUBLE_EQ(app.context().map().calibration().value(0, 0), before);
  EXPECT_FALSE(rig.tempFileLeft());
}

// Each case opens its own rig and stub on the shared app and checks the message, whether the
// window closes, and that no loading window runs.
TEST_F(RepozitOnStub, DownloadAnswersThatAreNotAMap) {
  struct Case {
    const char* name;
    QByteArray answer;
    std::string_view message;  // empty: none
    bool staysOpen;
  };
  const Case cases[] = {
      {"empty", "", kRepositoryNoAccess, true},
      {"another version", "*&old client&*", kRepositoryWrongVersion, false},
      {"map text that is not Base64", "%%%not base64!&&&", kRepositoryBadMapData, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Answers a;
    a.download = c.answer;
    // A local rig per case starts its exchange count at zero, so waitExchanges(1) waits for that
    // case's download only.
    RepozitRig local(app);
    auto server = std::make_unique<StubServer>(a.responder());
    TRepozit& w = local.open(server->address());
    w.LoadDataR->click();
    ASSERT_TRUE(local.waitExchanges(1));
    EXPECT_EQ(local.messages, QStringList{qtext(c.message)});
    EXPECT_EQ(w.isVisible(), c.staysOpen);
    EXPECT_TRUE(local.loadWindowFiles.isEmpty());
    EXPECT_FALSE(local.tempFileLeft());
  }
}

// Upload answers are trimmed and compared without regard to case, so "  good \r\n" counts as
// success. Only success fetches the list again, giving two mode=1 requests. "file_exist:" means
// the map exists, "Error:" is a failure, and an empty answer means no access.
TEST_F(RepozitOnStub, UploadAnswersAreReadTrimmedAndWithoutRegardToCase) {
  struct Case {
    QByteArray answer;
    std::string_view message;
    bool listsAgain;
  };
  const Case cases[] = {
      {"  good \r\n", kRepositoryUploadDone, true},
      {"file_exist: VAZ 1600 IVAN", kRepositoryFileExists, false},
      {"Error: the repository is full", kRepositoryUploadFailed, false},
      {"", kRepositoryNoAccess, false},
  };
  // The volume is sent as the free text "1.6"; it does not have to be an integer.
  applySeed(app.context().map(), {"Ivan", "VAZ", "test", "1.6", "", 0});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer.toStdString());
    Answers a;
    a.upload = c.answer;
    RepozitRig local(app);
    auto server = std::make_unique<StubServer>(a.responder());
    TRepozit& w = local.open(server->address());
    w.SaveDataR->click();
    ASSERT_TRUE(local.waitExchanges(c.listsAgain ? 2 : 1));
    EXPECT_EQ(local.messages, QStringList{qtext(c.message)});
    EXPECT_EQ(server->countWith("mode=1&"), c.listsAgain ? 2 : 1);
    EXPECT_FALSE(local.tempFileLeft());
  }
}

// requests()[0] is the opening list, so the upload is request 1. Its body must carry a file part
// named Data_a.tmp. Inside it, the marker-format header is followed directly by the kMapImageSize
// bytes of the map image.
TEST_F(RepozitOnStub, UploadSendsOneFilePartWithTheHeaderAndTheMapImage) {
  applySeed(app.context().map(), {"Ivan", "VAZ", "test", "1.6", "", 0});
  TRepozit& w = open(Answers{});
  w.SaveDataR->click();
  ASSERT_TRUE(rig.waitExchanges(2));
  ASSERT_EQ(stub->countWith("mode=3&"), 1);
  const StubRequest& upload = stub->requests()[1];
  EXPECT_EQ(upload.method, "POST");
  EXPECT_EQ(upload.target, "/Repozit.php?mode=3&version=3");
  EXPECT_TRUE(upload.body.contains("Content-Disposition: form-data; name=\"file\"; filename=\"Data_a.tmp\""));
  const QByteArray header = "34$#Ivan$#VAZ$#test$#1.6$#ZTFD006$#$";
  const qsizetype start = upload.body.indexOf(header);
  ASSERT_GE(start, 0);
  const QByteArray image = upload.body.mid(start + header.size(), static_cast<qsizetype>(kMapImageSize));
  const Bytes expected = app.context().map().image();
  EXPECT_EQ(image, QByteArray(reinterpret_cast<const char*>(expected.data()),
                              static_cast<qsizetype>(expected.size())));
}

// When the list carries an entry's encoded key, the password is checked locally. "abd" is refused
// with no mode=4 request, and the window is not left busy. "abc" passes, and the deletion posts ID
// 7 with a COD value derived from the typed password, followed by a new list.
TEST_F(RepozitOnStub, ListThatCarriesCodesIsCheckedBeforeAnythingIsSent) {
  Answers a;
  a.list = entry("7", EncodeString("abc").c_str());
  TRepozit& w = open(a);

  rig.password = QStringLiteral("abd");
  w.DeleteDataR->click();
  EXPECT_EQ(rig.messages, QStringList{qtext(kRepositoryWrongPassword)});
  EXPECT_FALSE(w.busy());
  EXPECT_EQ(stub->countWith("mode=4&"), 0);

  rig.messages.clear();
  rig.password = QStringLiteral("abc");
  w.DeleteDataR->click();
  ASSERT_TRUE(rig.waitExchanges(2));
  EXPECT_EQ(rig.messages, QStringList{qtext(kRepositoryDeleted)});
  ASSERT_EQ(stub->countWith("mode=4&"), 1);
  const StubRequest& deletion = stub->requests()[1];
  EXPECT_EQ(deletion.method, "POST");
  EXPECT_EQ(deletion.target, "/Repozit.php?mode=4&version=3&ID=7&COD=636261");
}

// The ID "7&mode=4" is percent-encoded as 7%26mode%3D4, so the request keeps a single mode key and
// the number parameter carries the whole ID.
TEST_F(RepozitOnStub, HostileEntryIdCannotAddKeysToTheRequest) {
  Answers a;
  a.list = entry("7&mode=4");
  TRepozit& w = open(a);
  w.LoadDataR->click();
  ASSERT_TRUE(rig.waitExchanges(1));
  ASSERT_EQ(stub->requests().size(), 2);
  EXPECT_EQ(stub->requests()[1].target, "/Repozit.php?mode=2&number=7%26mode%3D4&version=3");
}

// The second stub reads requests but never answers. With a 200 ms timeout, the client gives up and
// reports it as a failed exchange, which the rig counts.
TEST_F(RepozitOnStub, SilentServiceIsGivenUpAfterTheTimeOut) {
  TRepozit& w = open(Answers{});
  applySeed(app.context().map(), {"Ivan", "VAZ", "test", "1.6", "", 0});
  StubServer silent([](const StubRequest&) { return std::nullopt; });
  w.client().setAddress(silent.address());
  w.client().setTimeout(std::chrono::milliseconds(200));
  w.SaveDataR->click();
  ASSERT_TRUE(rig.waitExchanges(1));
  EXPECT_EQ(rig.messages, QStringList{QString::fromUtf8("Хранилище не ответило вовремя, обмен прерван.")});
  EXPECT_FALSE(rig.tempFileLeft());
}

// A wrong scheme, a missing scheme and a missing host each give exactly one message starting with
// the bad-address text. The window stays open.
TEST_F(RepozitOnStub, AddressThatIsNotHttpIsRefusedWithAMessage) {
  for (const char* address : {"ftp://127.0.0.1/", "127.0.0.1:8080", "http://"}) {
    SCOPED_TRACE(address);
    RepozitRig local(app);
    TRepozit& w = local.open(QString::fromLatin1(address));
    ASSERT_EQ(local.messages.size(), 1);
    EXPECT_TRUE(local.messages[0].startsWith(QString::fromUtf8("Адрес хранилища задан неверно")));
    EXPECT_TRUE(w.isVisible());
    EXPECT_FALSE(local.tempFileLeft());
  }
}

// Symbolic links under all three temporary names point to a file outside the exchange. The upload
// and the download must both still work, and the handed-over file must hold exactly the image. The
// linked file must keep its text, and no entry under the temporary names may remain, links
// included.
TEST_F(RepozitOnStub, LinksPlantedUnderTheTemporaryNamesAreNeverFollowed) {
  const QString victim = QDir(app.folder()).filePath(QStringLiteral("victim.txt"));
  {
    QFile f(victim);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("keep me");
  }
  const QDir dir(app.folder());
  for (const char* name : {"Request.tmp", "Data_a.tmp", "Data.zfd"}) {
    ASSERT_TRUE(QFile::link(victim, dir.filePath(QString::fromLatin1(name))));
  }
  applySeed(app.context().map(), {"Ivan", "VAZ", "test", "1.6", "", 0});
  const Bytes image = app.context().map().image();
  const QByteArray imageBytes(reinterpret_cast<const char*>(image.data()),
                              static_cast<qsizetype>(image.size()));
  Answers a;
  // The download answer wraps the Base64 image in "%%%" and "&&&", the form the window reads as
  // map data.
  a.download = "%%%" + imageBytes.toBase64() + "&&&";
  TRepozit& w = open(a);
  ASSERT_EQ(w.DBGrid->rowCount(), 1);
  w.SaveDataR->click();
  ASSERT_TRUE(rig.waitExchanges(2));
  EXPECT_EQ(rig.messages, QStringList{qtext(kRepositoryUploadDone)});

  QByteArray handedOver;
  rig.onLoadWindow = [&](const QString& file) {
    QFile map(file);
    if (map.open(QIODevice::ReadOnly)) handedOver = map.readAll();
  };
  w.LoadDataR->click();
  ASSERT_TRUE(rig.waitExchanges(1));
  EXPECT_EQ(handedOver, imageBytes);
  EXPECT_FALSE(w.isVisible());

  QFile f(victim);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), "keep me");
  EXPECT_FALSE(rig.tempFileLeft());
}

// The window is built directly, without the rig's hooks, so no exchanges are counted. refreshList
// starts an exchange that the silent stub leaves open, with Request.tmp on disk. reject must end
// it at once and remove the file. The 50 ms wait checks that no late failure message arrives.
TEST_F(RepozitOnStub, ClosingTheWindowStopsTheExchangeAndRemovesItsFile) {
  StubServer silent([](const StubRequest&) { return std::nullopt; });
  setRepositoryAddress(app.context(), silent.address());
  TRepozit w(app.context());
  w.showMessage = [&](const QString& text) { rig.messages << text; };
  w.refreshList();
  EXPECT_TRUE(w.busy());
  EXPECT_TRUE(QFileInfo::exists(QDir(app.folder()).filePath(QStringLiteral("Request.tmp"))));
  w.reject();
  EXPECT_FALSE(w.busy());
  EXPECT_FALSE(rig.tempFileLeft());
  QTest::qWait(50);
  EXPECT_TRUE(rig.messages.isEmpty());
}

}  // namespace
}  // namespace zelt::test

namespace zelt::test {
namespace {

// The progress bar's maximum is the byte length of the whole list answer, here three entries, and
// its value is back at 0 when the answer has been read.
TEST_F(RepozitOnStub, ProgressBarSpansTheAnswerAndReturnsToZeroAtItsEnd) {
  Answers a;
  a.list = entry("7") + entry("8") + entry("9");
  TRepozit& w = open(a);
  EXPECT_EQ(w.Progress->maximum(), a.list.size());
  EXPECT_EQ(w.Progress->value(), 0);
}

// saveScreenshots writes non-empty images of the window and the password window. The checks after
// it show the list state and buttons are unchanged.
TEST_F(RepozitOnStub, PicturesShowAListAndThePasswordWindowAndChangeNothing) {
  Answers a;
  a.list = "<html></html>";
  TRepozit& w = open(a);
  QTemporaryDir pictures;
  w.saveScreenshots(pictures.path());
  for (const char* name : {"TRepozit.png", "TPass.png"}) {
    EXPECT_GT(QFileInfo(QDir(pictures.path()).filePath(QString::fromLatin1(name))).size(), 0) << name;
  }
  EXPECT_EQ(w.entries().size(), 0u);
  EXPECT_EQ(w.DBGrid->rowCount(), 0);
  EXPECT_FALSE(w.Avto->isEnabled());
  EXPECT_FALSE(w.LoadDataR->isEnabled());
  EXPECT_TRUE(w.SaveDataR->isEnabled());
}

}  // namespace
}  // namespace zelt::test
