// The repository window against the project's own repository service on loopback.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QFile>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>

#include "maps/LoadUOZ_f.h"
#include "repository_test_support.h"
#include "text/repository_texts.h"

namespace zelt::test {
namespace {

// Each test gets its own service process, database and temporary folder, plus a fresh TestApp and
// rig. Members are destroyed in reverse order, so the rig and its window go first, then the app,
// and the server process is stopped last.
class RepozitOnService : public ::testing::Test {
 protected:
  void SetUp() override {
    QString why;
    if (!server.start(why)) {
      // GTEST_SKIP marks the test as skipped rather than failed when the service binary is missing
      // or gives no port, and the test body is not run.
      GTEST_SKIP() << why.toStdString();
    }
  }

  // A fresh upload of a new map is expected to get the trimmed answer "Good" from the service.
  void store(const MapSeed& seed) { ASSERT_EQ(storeMap(server.address(), seed), "Good"); }

  TRepozit& open() { return rig.open(server.address()); }

  RepoServer server;
  TestApp app;
  RepozitRig rig{app};
};

// With an empty database the first list succeeds without a message. Only the upload button is on,
// because there is no entry to load or delete.
TEST_F(RepozitOnService, EmptyRepositoryShowsNothingToLoadOrDelete) {
  TRepozit& w = open();
  EXPECT_TRUE(rig.messages.isEmpty());
  EXPECT_TRUE(w.isVisible());
  EXPECT_EQ(w.windowTitle(), "Хранилище настроек Zelt");
  EXPECT_EQ(w.DBGrid->rowCount(), 0);
  EXPECT_FALSE(w.Avto->isEnabled());
  EXPECT_FALSE(w.EngineVl->isEnabled());
  EXPECT_TRUE(w.SaveDataR->isEnabled());
  EXPECT_FALSE(w.LoadDataR->isEnabled());
  EXPECT_FALSE(w.DeleteDataR->isEnabled());
  EXPECT_FALSE(rig.tempFileLeft());
}

// Four stored maps. "VAZ" and "vaz" fold into one capitalised make, and GAZ sorts before VAZ.
// Choosing the first make shows only CYRIL with 2400. Switching to VAZ offers the sorted volumes
// 1500 and 1600 and picks 1500, which shows BORIS. Picking 1600 shows ANNA and DINA, since DINA's
// lower-case make now counts as VAZ.
TEST_F(RepozitOnService, ListOffersSortedMakesAndFiltersByMakeAndVolume) {
  store({"ANNA", "VAZ", "carb", "1600", "", 1});
  store({"BORIS", "VAZ", "inj", "1500", "", 2});
  store({"CYRIL", "GAZ", "402", "2400", "", 3});
  store({"DINA", "vaz", "lower case make", "1600", "", 4});
  TRepozit& w = open();
  ASSERT_TRUE(rig.messages.isEmpty()) << rig.messages.join('|').toStdString();
  ASSERT_EQ(w.entries().size(), 4u);

  // Makes in capitals, each once, sorted; the first one chosen.
  ASSERT_EQ(w.Avto->count(), 2);
  EXPECT_EQ(w.Avto->itemText(0), "GAZ");
  EXPECT_EQ(w.Avto->itemText(1), "VAZ");
  EXPECT_EQ(w.Avto->currentIndex(), 0);
  EXPECT_TRUE(w.Avto->isEnabled());
  EXPECT_EQ(w.EngineVl->count(), 1);
  EXPECT_EQ(w.EngineVl->currentText(), "2400");
  EXPECT_EQ(rig.gridColumn(1), QStringList{"CYRIL"});
  EXPECT_EQ(rig.gridColumn(2), QStringList{"402"});
  EXPECT_TRUE(w.LoadDataR->isEnabled());
  EXPECT_TRUE(w.DeleteDataR->isEnabled());
  // Once there is an entry to load, focus moves to the load button.
  EXPECT_EQ(w.focusWidget(), w.LoadDataR);

  w.Avto->setCurrentIndex(1);
  ASSERT_EQ(w.EngineVl->count(), 2);
  EXPECT_EQ(w.EngineVl->itemText(0), "1500");
  EXPECT_EQ(w.EngineVl->itemText(1), "1600");
  EXPECT_EQ(rig.gridColumn(1), QStringList{"BORIS"});

  w.EngineVl->setCurrentIndex(1);
  EXPECT_EQ(rig.gridColumn(1), (QStringList{"ANNA", "DINA"}));
  EXPECT_EQ(w.DBGrid->currentRow(), 0);
  ASSERT_NE(w.selectedEntry(), nullptr);
  EXPECT_EQ(w.selectedEntry()->Autor, "ANNA");
  // Column 0 holds the entry's ID, centred; columns 1 and 2 hold author and note.
  EXPECT_EQ(w.DBGrid->item(0, 0)->text(), qtext(w.selectedEntry()->ID));
  EXPECT_EQ(w.DBGrid->item(0, 0)->textAlignment(), Qt::AlignCenter);
  // The service keeps every password to itself.
  EXPECT_EQ(w.selectedEntry()->Key, "");
  EXPECT_FALSE(rig.tempFileLeft());
}

// The stored map has password "pass" and curve value 12.5, while the map in memory carries the
// code of "mine". The hook runs the real loading window on the downloaded file and presses its
// load button, so the map passes through the same path a user takes.
TEST_F(RepozitOnService, DownloadGoesThroughTheLoadingWindowAndClosesTheRepository) {
  store({"IVAN", "VAZ", "test", "1600", "pass", 12.5});
  MapImage& map = app.context().map();
  map.setPasswordCode(EncodeString("mine"));
  QString seenFile;
  qint64 seenSize = -1;
  rig.onLoadWindow = [&](const QString& file) {
    seenFile = file;
    // The size is read inside the hook because the file is gone once the exchange ends, as the
    // last check shows.
    seenSize = QFileInfo(file).size();
    TLoadUOZ load(app.context(), file, rig.window.get());
    load.dialogs.message = [&](QWidget*, const QString& text) { rig.messages << text; };
    load.LoadB->click();
  };
  TRepozit& w = open();
  ASSERT_NE(w.selectedEntry(), nullptr);

  w.LoadDataR->click();
  ASSERT_TRUE(rig.waitExchanges(1));

  EXPECT_TRUE(rig.messages.isEmpty()) << rig.messages.join('|').toStdString();
  EXPECT_EQ(QFileInfo(seenFile).fileName(), "Data.zfd");
  EXPECT_EQ(QFileInfo(seenFile).absolutePath(), QFileInfo(app.folder()).absoluteFilePath());
  EXPECT_EQ(seenSize, static_cast<qint64>(kMapImageSize));
  EXPECT_DOUBLE_EQ(map.calibration().value(0, 0), 12.5);
  EXPECT_EQ(map.fieldText(FileInfoField::Author), "IVAN");
  // Loading takes the curve and the author but keeps the password code of the map in memory.
  EXPECT_EQ(map.passwordCode(), EncodeString("mine"));
  EXPECT_FALSE(w.isVisible());
  EXPECT_EQ(w.result(), QDialog::Accepted);
  EXPECT_FALSE(rig.tempFileLeft());
}

// An author of three blanks counts as not filled in. The question is still asked first, then the
// message names the missing field and nothing is sent. After the author is set, the upload takes
// two exchanges. A second identical upload is refused as existing and the list keeps one entry.
TEST_F(RepozitOnService, UploadIsRefusedForBlankAuthorThenStoredThenRefusedAsExisting) {
  MapImage& map = app.context().map();
  applySeed(map, {"   ", "VAZ", "test", "1600", "", 7});
  TRepozit& w = open();

  w.SaveDataR->click();
  EXPECT_EQ(rig.questions, QStringList{qtext(kRepositoryUploadQuestion)});
  EXPECT_EQ(rig.messages, QStringList{qtext(kRepositoryFillFileInfo) +
                                      QStringLiteral(" Не заполнено (окно «Дополнительные настройки карт УОЗ»): Автор.")});
  EXPECT_FALSE(w.busy());
  EXPECT_FALSE(rig.tempFileLeft());

  map.setFieldText(FileInfoField::Author, "IVAN");
  rig.messages.clear();
  w.SaveDataR->click();
  ASSERT_TRUE(rig.waitExchanges(2));  // the upload, then the new list
  EXPECT_EQ(rig.messages, QStringList{qtext(kRepositoryUploadDone)});
  EXPECT_EQ(rig.gridColumn(1), QStringList{"IVAN"});
  EXPECT_EQ(w.Avto->currentText(), "VAZ");
  EXPECT_FALSE(rig.tempFileLeft());

  rig.messages.clear();
  w.SaveDataR->click();
  ASSERT_TRUE(rig.waitExchanges(1));
  EXPECT_EQ(rig.messages, QStringList{qtext(kRepositoryFileExists)});
  EXPECT_EQ(w.entries().size(), 1u);
  EXPECT_FALSE(rig.tempFileLeft());
}

// Answering no sends nothing. The explicit refresh then lists zero entries, which shows that no
// map was stored.
TEST_F(RepozitOnService, UploadAnsweredNoSendsNothing) {
  applySeed(app.context().map(), {"IVAN", "VAZ", "test", "1600", "", 7});
  TRepozit& w = open();
  rig.answerYes = false;
  w.SaveDataR->click();
  EXPECT_FALSE(w.busy());
  EXPECT_TRUE(rig.messages.isEmpty());
  w.refreshList();
  ASSERT_TRUE(rig.waitExchanges(1));
  EXPECT_EQ(w.entries().size(), 0u);
}

// An empty optional stands for a closed password window: no request, no message. A wrong password
// costs one exchange, and a refresh confirms the entry is still there. The right password with
// blanks around it deletes the map, then the list is fetched again.
TEST_F(RepozitOnService, DeletionNeedsTheMapsPassword) {
  store({"IVAN", "VAZ", "test", "1600", "secret", 1});
  TRepozit& w = open();
  ASSERT_EQ(w.entries().size(), 1u);

  // Closing the password window deletes nothing.
  rig.password.reset();
  w.DeleteDataR->click();
  EXPECT_FALSE(w.busy());
  EXPECT_TRUE(rig.messages.isEmpty());

  rig.password = QStringLiteral("wrong");
  w.DeleteDataR->click();
  ASSERT_TRUE(rig.waitExchanges(1));
  EXPECT_EQ(rig.messages, QStringList{qtext(kRepositoryDeleteFailed)});
  w.refreshList();
  ASSERT_TRUE(rig.waitExchanges(1));
  ASSERT_EQ(w.entries().size(), 1u);

  rig.messages.clear();
  rig.password = QStringLiteral("  secret ");  // blanks around it do not count
  w.DeleteDataR->click();
  ASSERT_TRUE(rig.waitExchanges(2));  // the deletion, then the new list
  EXPECT_EQ(rig.messages, QStringList{qtext(kRepositoryDeleted)});
  EXPECT_EQ(w.entries().size(), 0u);
  EXPECT_FALSE(w.LoadDataR->isEnabled());
  EXPECT_FALSE(rig.tempFileLeft());
}

// An empty QString, unlike an empty optional, is sent as the password and matches a map stored
// with an empty password.
TEST_F(RepozitOnService, MapWithoutPasswordIsDeletedWithAnEmptyPassword) {
  store({"IVAN", "VAZ", "test", "1600", "", 1});
  TRepozit& w = open();
  rig.password = QString();
  w.DeleteDataR->click();
  ASSERT_TRUE(rig.waitExchanges(2));
  EXPECT_EQ(rig.messages, QStringList{qtext(kRepositoryDeleted)});
  EXPECT_EQ(w.entries().size(), 0u);
}

// Listening on port 0 and closing again yields a loopback port that nothing listens on. The
// refused connection produces a specific, non-empty message rather than the generic upload
// failure, and the window stays usable.
TEST_F(RepozitOnService, ServiceThatStopsAnsweringIsReportedWithoutLeavingFiles) {
  applySeed(app.context().map(), {"IVAN", "VAZ", "test", "1600", "", 7});
  TRepozit& w = open();
  // A closed port on loopback: the connection is refused.
  QTcpServer closed;
  ASSERT_TRUE(closed.listen(QHostAddress::LocalHost, 0));
  const quint16 port = closed.serverPort();
  closed.close();
  w.client().setAddress(QStringLiteral("http://127.0.0.1:%1").arg(port));

  w.SaveDataR->click();
  ASSERT_TRUE(rig.waitExchanges(1));
  ASSERT_EQ(rig.messages.size(), 1);
  EXPECT_FALSE(rig.messages[0].isEmpty());
  EXPECT_NE(rig.messages[0], qtext(kRepositoryUploadFailed));
  EXPECT_TRUE(w.isVisible());
  EXPECT_TRUE(w.SaveDataR->isEnabled());
  EXPECT_FALSE(rig.tempFileLeft());
}

}  // namespace
}  // namespace zelt::test
