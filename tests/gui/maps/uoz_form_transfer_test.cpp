/*
 * Checks the map window's transfers against a fake serial port and scripted dialogs. It covers
 * which actions are enabled by the link state, the first command each action sends, progress
 * during a read, and the backup made before a curve write. It also covers saving and loading map
 * files and the window state kept across a restart. Helpers pull payloads out of the port's
 * recorded writes and read files back for byte comparison. Each test triggers actions, feeds
 * replies with answerTableRead, answerTableWrite or receiveFrame, and then inspects the script,
 * the port and the backups folder.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QProgressBar>
#include <QSettings>
#include <QTemporaryDir>

#include "maps/LoadUOZ_f.h"
#include "maps_gui_support.h"
#include "params/params_test_support.h"

namespace zelt::test {
namespace {

QByteArray readFile(const QString& path) {
  QFile f(path);
  // An unreadable file gives an empty array, so a comparison fails instead of throwing.
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QByteArray bytesOf(const Bytes& bytes) {
  // Copies the bytes into a QByteArray so they can be compared with readFile's result.
  return QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
}

QString fixture(const char* name) {
  return QStringLiteral(ZELT_TEST_DATA_DIR "/maps/") + QString::fromLatin1(name);
}

// The payloads the link wrote since the last clear.
std::vector<std::vector<std::uint8_t>> sentPayloads(const FakeSerialPort& port) {
  std::vector<std::vector<std::uint8_t>> out;
  for (const auto& w : port.writes) {
    // Keeps only writes of at least 7 bytes that have the two marker values at bytes 0 and 2. The
    // payload is what lies between the first 5 bytes and the last 2, so a 10-byte write gives a
    // 3-byte payload.
    if (w.size() >= 7 && w[0] == 0x55 && w[2] == 0xAA) out.emplace_back(w.begin() + 5, w.end() - 2);
  }
  return out;
}

class MapWindowTransfers : public MapWindowTest {
 protected:
  QStringList backups() {
    // Lists only *.zfd files. A missing backups folder gives an empty list.
    return QDir(app.folder() + QStringLiteral("/backups")).entryList({QStringLiteral("*.zfd")}, QDir::Files);
  }
};

TEST_F(MapWindowTransfers, TransferActionsFollowTheConnectedState) {
  const QList<QAction*> all = {form->LoadTableFromBlockA, form->SaveTableToBlockA, form->LoadParamsFromBlockA,
                               form->SaveParamsToBlockA};
  for (QAction* a : all) EXPECT_FALSE(a->isEnabled()) << a->text().toStdString();
  app.connectAndIdentify();
  for (QAction* a : all) EXPECT_TRUE(a->isEnabled()) << a->text().toStdString();
  // When connected, the progress bar's base colour is exactly this RGB value. After the link is
  // lost it must be some other colour.
  EXPECT_EQ(form->ProgressU->palette().color(QPalette::Base), QColor(192, 220, 192));
  // The lock affects only the parameter actions; the table read stays enabled.
  form->setParameterActionsLocked(true);
  EXPECT_FALSE(form->LoadParamsFromBlockA->isEnabled());
  EXPECT_TRUE(form->LoadTableFromBlockA->isEnabled());
  // Unlocks again so the watchdog check below starts from the unlocked state.
  form->setParameterActionsLocked(false);

  app.context().link().TimerConnectTimer();  // the watchdog: link lost
  for (QAction* a : all) EXPECT_FALSE(a->isEnabled()) << a->text().toStdString();
  EXPECT_NE(form->ProgressU->palette().color(QPalette::Base), QColor(192, 220, 192));
  // The lost link also resets the progress to 0.
  EXPECT_EQ(form->ProgressU->value(), 0);
}

TEST_F(MapWindowTransfers, EachActionStartsItsTransfer) {
  app.connectAndIdentify();
  auto firstCommandOf = [&](QAction* action) {
    // Clears the recorded writes first, so the payload seen is the one this action sent. It
    // returns -1 if nothing went out.
    app.port->clearWritten();
    action->trigger();
    const auto sent = sentPayloads(*app.port);
    return sent.empty() ? -1 : int(sent.front()[0]);
  };
  // The reads first: the writes then know what the controller holds and start at once.
  EXPECT_EQ(firstCommandOf(form->LoadParamsFromBlockA), 16);
  // Each transfer is answered before the next action, because a running transfer would hold the
  // next one back.
  app.receiveFrame(paramsReplyPayload(app.context().map().params()));
  EXPECT_EQ(firstCommandOf(form->LoadTableFromBlockA), 48);
  answerTableRead(CalibrationSet{});
  EXPECT_EQ(firstCommandOf(form->SaveTableToBlockA), 64);
  answerTableWrite();
  EXPECT_EQ(firstCommandOf(form->SaveParamsToBlockA), 32);
}

TEST_F(MapWindowTransfers, CompletedReadShowsPetrolOneAndTheControllersCurves) {
  app.connectAndIdentify();
  // Another characteristic is shown first, so the check below proves the read switches back to
  // index 0.
  form->showCharacteristic(6);
  CalibrationSet controller;
  for (int i = 0; i < kPointCount; ++i) controller.setValue(0, i, 10 + i * 0.5);
  form->LoadTableFromBlockA->trigger();
  answerTableRead(controller);
  EXPECT_EQ(form->UOZNum->currentIndex(), 0);
  // Slot 0 point 4 was set to 10 + 4 × 0.5 = 12.
  EXPECT_EQ(form->UOZ->data()->at(4)->value, 12.0);
  EXPECT_EQ(form->ProgressU->value(), 0);
  // Once the read is done the bar is back at 0 of its 35 steps.
  EXPECT_EQ(form->ProgressU->maximum(), 35);
}

TEST_F(MapWindowTransfers, ProgressFollowsTheTransfer) {
  app.connectAndIdentify();
  form->LoadTableFromBlockA->trigger();
  // Only the first byte is set; the rest of the 67-byte page stays zero.
  std::vector<std::uint8_t> page(67, 0);
  page[0] = 49;  // page 0 of characteristic 0
  app.receiveFrame(page);
  EXPECT_EQ(form->ProgressU->maximum(), 35);
  // One page received moves the bar to 1 of 35.
  EXPECT_EQ(form->ProgressU->value(), 1);
}

TEST_F(MapWindowTransfers, WritingBacksUpTheCurvesLastReadFromThatController) {
  app.connectAndIdentify();
  CalibrationSet controller;
  for (int i = 0; i < kPointCount; ++i) controller.setValue(5, i, 30);
  form->LoadTableFromBlockA->trigger();
  answerTableRead(controller);
  // The backup holds what was read from the controller: its curves; its parameters were not
  // read, so the window's image is not stored as the controller's.
  MapImage read;
  // Only the curves go into this image; its other parts stay default, so the expected backup holds
  // no parameters from the window.
  read.calibration() = app.context().map().calibration();
  const Bytes asRead = read.image();
  // The edit comes after the read, so the backup must differ from what is about to be written.
  curves().setValue(5, 3, 44);  // the user's change
  app.port->clearWritten();
  form->SaveTableToBlockA->trigger();

  const QStringList files = backups();
  ASSERT_EQ(files.size(), 1);
  // The chip id as 8 upper-case hex digits, padded with zeros: 0x1A2B becomes "00001A2B".
  const QString chip = QString::number(app.context().link().chipId(), 16).toUpper().rightJustified(8, '0');
  EXPECT_TRUE(files[0].startsWith(chip + "-")) << files[0].toStdString();
  EXPECT_EQ(readFile(form->lastBackupFile()), bytesOf(asRead));
  EXPECT_EQ(sentPayloads(*app.port).front()[0], 64);  // and the write went out

  answerTableWrite();
  form->SaveTableToBlockA->trigger();  // a second write keeps the first backup
  EXPECT_EQ(backups().size(), 2);
}

TEST_F(MapWindowTransfers, NoReadInThisRunMeansTheControllerIsReadFirst) {
  app.connectAndIdentify();
  // Marks the curves as edited with no read in this run. The write then starts with the read
  // command (48) and makes no backup yet.
  app.context().curveOrigin().edited();
  form->SaveTableToBlockA->trigger();
  EXPECT_TRUE(backups().isEmpty());
  ASSERT_FALSE(sentPayloads(*app.port).empty());
  EXPECT_EQ(sentPayloads(*app.port).front()[0], 48);
}

TEST_F(MapWindowTransfers, FailedBackupAsksBeforeWriting) {
  app.connectAndIdentify();
  form->LoadTableFromBlockA->trigger();
  answerTableRead(CalibrationSet{});
  QFile blocker(app.folder() + QStringLiteral("/backups"));  // a file where the folder should be
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  app.port->clearWritten();
  // The first "no" sends nothing. The later "yes" lets the write go out even though the backup
  // failed.
  script.answers = {false};
  form->SaveTableToBlockA->trigger();
  ASSERT_EQ(script.questions.size(), 1);
  EXPECT_TRUE(sentPayloads(*app.port).empty());
  script.answers = {true};
  form->SaveTableToBlockA->trigger();
  EXPECT_FALSE(sentPayloads(*app.port).empty());
}

TEST_F(MapWindowTransfers, SaveWritesTheMapImageAndSaysSo) {
  QTemporaryDir dir;
  fillSlot(3, 17.5);
  // A Cyrillic file name, so the path must survive as Unicode.
  script.saveName = dir.filePath("карта.zfd");
  form->SaveDataToFileA->trigger();
  EXPECT_EQ(script.lastSave.title, "Введите имя и путь сохраняемого файла");
  EXPECT_EQ(script.lastSave.filters, QStringList{"Коммерческая версия (*.zfd)"});
  EXPECT_EQ(script.messages, QStringList{"Файл сохранен."});
  EXPECT_EQ(readFile(script.saveName), bytesOf(app.context().map().image()));
}

TEST_F(MapWindowTransfers, SaveCancelledOrImpossibleSaysNoSuccess) {
  // An empty name stands for a cancelled dialog, which must produce no message at all.
  script.saveName.clear();
  form->SaveDataToFileA->trigger();
  EXPECT_TRUE(script.messages.isEmpty());
  script.saveName = QStringLiteral("/nonexistent-folder/x/map.zfd");
  form->SaveDataToFileA->trigger();
  ASSERT_EQ(script.messages.size(), 1);
  EXPECT_NE(script.messages[0], "Файл сохранен.");
}

TEST_F(MapWindowTransfers, LoadOffersTheFiltersAndOpensTheLoadingWindow) {
  script.openName = fixture("full_map.zfd");
  script.chooseFilter = 4;
  bool opened = false;
  // Replaces the modal loop. The lambda chooses characteristic 2 in the loading window, clicks
  // LoadB and returns the dialog's result.
  form->runModal = [&](QDialog& dialog) {
    auto* load = qobject_cast<TLoadUOZ*>(&dialog);
    EXPECT_NE(load, nullptr);
    if (load == nullptr) return 0;
    opened = true;
    load->UOZNum->setCurrentIndex(2);
    load->LoadB->click();
    return dialog.result();
  };
  form->LoadDataFromFileA->trigger();
  EXPECT_TRUE(opened);
  EXPECT_EQ(script.lastOpen.title, "Выберите файл характеристики");
  // All three formats at first, then each on its own.
  EXPECT_EQ(script.lastOpen.filterIndex, 1);
  EXPECT_EQ(script.lastOpen.filters,
            (QStringList{"Карты УОЗ (*.zfd *.z5u *.kvz)", "Бесплатная версия (*.z5u)", "KVRN-LT (*.kvz)",
                         "Коммерческая версия (*.zfd)"}));
  // The fixture's value at slot 1, point 1 must arrive as 5.0.
  EXPECT_EQ(curves().value(1, 1), (7 * 1 + 3 * 1) * 0.5);
  EXPECT_EQ(form->characteristic(), 2);

  form->LoadDataFromFileA->trigger();
  // The second open starts on filter 4, chosen last time, and in the folder of the last opened
  // file.
  EXPECT_EQ(script.lastOpen.filterIndex, 4);
  EXPECT_EQ(script.lastOpen.folder, QStringLiteral(ZELT_TEST_DATA_DIR "/maps"));
}

TEST(MapWindowState, PositionFilterIndexAndFoldersSurviveARestart) {
  QTemporaryDir dir;
  {
    TestApp app(dir.path());
    TUOZForm* form = app.context().UOZForm;
    ScriptedDialogs script;
    form->dialogs = script.make();
    form->runModal = [](QDialog&) { return 0; };
    form->move(123, 77);
    script.openName = QStringLiteral(ZELT_TEST_DATA_DIR "/maps/kvrn.kvz");
    script.chooseFilter = 3;
    form->LoadDataFromFileA->trigger();
    script.saveName = dir.filePath("out/map.zfd");
    QDir(dir.path()).mkpath("out");
    form->SaveDataToFileA->trigger();
    form->saveState();
  }
  QSettings stored(dir.filePath("Settings_tirel.ini"), QSettings::IniFormat);
  // The filter is stored as its text, not as an index.
  EXPECT_EQ(stored.value("UOZForm/OpenDialogFilter").toString(), QStringLiteral("KVRN-LT (*.kvz)"));
  TestApp again(dir.path());
  TUOZForm* form = again.context().UOZForm;
  EXPECT_EQ(form->pos(), QPoint(123, 77));
  ScriptedDialogs script;
  form->dialogs = script.make();
  form->LoadDataFromFileA->trigger();
  EXPECT_EQ(script.lastOpen.filterIndex, 3);
  EXPECT_EQ(script.lastOpen.folder, QStringLiteral(ZELT_TEST_DATA_DIR "/maps"));
  form->SaveDataToFileA->trigger();
  // The save folder comes from the last save, separately from the open folder.
  EXPECT_EQ(script.lastSave.folder, dir.filePath("out"));
}

TEST_F(MapWindowTransfers, ScreenshotsAreWrittenWithoutChangingTheMap) {
  QTemporaryDir dir;
  curves().setValue(1, 2, 99);  // a neighbour out of limits: drawing it would clamp it
  const CalibrationSet before = curves();
  form->saveScreenshots(dir.path());
  for (const char* name : {"TUOZForm.png", "TUOZFormAdd.png", "TLoadUOZ.png"}) {
    EXPECT_TRUE(QFile::exists(dir.filePath(name))) << name;
  }
  // The curves, including the out-of-limit 99, must be exactly as before, so drawing for the
  // screenshots clamped nothing.
  EXPECT_TRUE(curves() == before);
  // The neighbour-curves display must be left unchecked after the screenshots.
  EXPECT_FALSE(form->ShowRashSosedA->isChecked());
}

}  // namespace
}  // namespace zelt::test
