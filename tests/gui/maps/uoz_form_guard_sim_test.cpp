// The write guard of the map window against the simulated controller, on a fresh data folder:
// a write of a set nothing filled is refused; a write after a read, or of a loaded map, keeps
// the controller's old curves byte for byte, and what reached the controller is checked with
// zelt-cli on the simulator's map file.
#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include "link/link_fakes.h"
#include "maps/LoadUOZ_f.h"
#include "maps/zfd_writer.h"
#include "maps_gui_support.h"
#include "params/ParamsForm_f.h"
#include "shell/app_context.h"
#include "shell/startup.h"
#include "support/simulator_process.h"
#include "text/maps_texts.h"

namespace zelt::test {
namespace {

constexpr int kWaitMs = 15000;

// Curves within every characteristic's limits, different in every slot and point.
MapImage seedMap(int shift) {
  MapImage map;
  for (int slot = 0; slot < kLoadCurveSlots; ++slot) {
    for (int k = 0; k < kPointCount; ++k)
      map.calibration().setValue(slot, k, 5 + ((slot * 7 + k * 3 + shift) % 50) * 0.5);
  }
  for (int k = 0; k < 18; ++k) {
    map.calibration().setValue(kStartSlot, k, 4 + ((k + shift) % 10) * 0.5);
    map.calibration().setValue(kIdleSlot, k, 6 + ((k + shift) % 12) * 0.5);
    // Points 16 and 17 of these two never travel in a write: the same in every seed.
    const int s = k < 16 ? shift : 0;
    map.calibration().setValue(kTemperatureSlot, k, -2 + ((k + s) % 8) * 0.5);
    map.calibration().setValue(kDwellSlot, k, 3 + ((k + s) % 6) * 0.5);
  }
  return map;
}

// The curves as the controller holds them: the 32 pages and the four short tables.
struct WireCurves {
  MainTableImage pages{};
  std::array<ShortTable, kShortTableCount> tables{};
  explicit WireCurves(const CalibrationSet& set) : pages(set.buildMainTableImage()) {
    for (int t = 1; t <= kShortTableCount; ++t)
      tables[static_cast<std::size_t>(t - 1)] = set.buildShortTable(t);
  }
  bool operator==(const WireCurves&) const = default;
};

Bytes fileBytes(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return {};
  const QByteArray all = f.readAll();
  return Bytes(all.begin(), all.end());
}

// What `zelt-cli map show --json` says the simulator's map file holds.
CalibrationSet shownByCli(const QString& mapFile) {
  QProcess cli;
  cli.start(QStringLiteral(ZELT_CLI_PATH), {"map", "show", mapFile, "--json"});
  CalibrationSet set;
  if (!cli.waitForFinished(10000) || cli.exitCode() != 0) return set;
  const QJsonArray curves = QJsonDocument::fromJson(cli.readAllStandardOutput()).object()["curves"].toArray();
  for (int slot = 0; slot < curves.size(); ++slot) {
    const QJsonArray points = curves[slot].toArray();
    for (int k = 0; k < points.size(); ++k) set.setValue(slot, k, points[k].toDouble());
  }
  return set;
}

class MapWriteGuardWithSimulator : public ::testing::Test {
 protected:
  void start(const MapImage& controller) {
    simMap = simDir.filePath("controller.zfd");
    ASSERT_TRUE(SaveDataToFile(controller, QFile::encodeName(simMap).toStdString()).ok);
    const QString port = startSimulator(sim, {"--map", simMap});
    ASSERT_FALSE(port.isEmpty());
    StartOptions options;
    options.dataDir = dataDir.path();  // fresh: "read after connect" is off
    options.splash = false;
    program = std::make_unique<Application>(options);
    AppContext& app = program->context();
    app.setPortOverride(port, QString());
    app.ParamsForm->askQuestion = [](const QString&) { return true; };
    form = app.UOZForm;
    form->dialogs = script.make();
    app.link().addObserver(&events);
    app.link().PortONClick();
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->LoadTableFromBlockA->isEnabled(); }, kWaitMs));
  }
  void TearDown() override {
    if (program) {
      program->context().link().removeObserver(&events);
      program->context().link().PortOFFClick();
    }
    program.reset();
    stopSimulator(sim);
  }
  // Disconnects and ends the simulator, which keeps its memory in its map file.
  void stop() {
    program->context().link().PortOFFClick();
    stopSimulator(sim);
  }
  [[nodiscard]] long count(const char* event) const {
    return std::count(events.events.begin(), events.events.end(), event);
  }
  [[nodiscard]] bool writeDone() {
    ControllerLink& link = program->context().link();
    return !link.transferRunning() && form->SaveTableToBlockA->isEnabled();
  }
  QStringList backups() { return QDir(dataDir.filePath("backups")).entryList({"*.zfd"}, QDir::Files); }
  CalibrationSet& curves() { return program->context().map().calibration(); }

  QTemporaryDir simDir;
  QTemporaryDir dataDir;
  QString simMap;
  QProcess sim;
  std::unique_ptr<Application> program;
  TUOZForm* form = nullptr;
  ScriptedDialogs script;
  RecordingObserver events;
};

TEST_F(MapWriteGuardWithSimulator, RefusedUnfilledThenReadEditWriteKeepsTheOldCurves) {
  const MapImage controller = seedMap(0);
  start(controller);

  form->SaveTableToBlockA->trigger();
  EXPECT_EQ(script.messages, QStringList{QString::fromUtf8(kCurvesNotFilledText.data())});
  EXPECT_FALSE(program->context().link().transferRunning());
  EXPECT_TRUE(backups().isEmpty());

  form->LoadTableFromBlockA->trigger();
  ASSERT_TRUE(QTest::qWaitFor([&] { return count("tablesReceived") == 1; }, kWaitMs));
  for (int k = 0; k < 3; ++k) form->PointRightA->trigger();
  const double before = curves().value(0, 3);
  form->PointUpA->trigger();
  const double changed = curves().value(0, 3);
  ASSERT_NE(changed, before);

  form->SaveTableToBlockA->trigger();
  ASSERT_EQ(script.questions.size(), 1);
  ASSERT_TRUE(QTest::qWaitFor([&] { return writeDone(); }, kWaitMs));
  ASSERT_EQ(backups().size(), 1);
  MapImage backup;
  ASSERT_TRUE(backup.setFromImage(fileBytes(form->lastBackupFile())));
  EXPECT_TRUE(WireCurves(backup.calibration()) == WireCurves(controller.calibration()));
  const CalibrationSet written = curves();

  stop();
  const CalibrationSet held = shownByCli(simMap);
  EXPECT_EQ(held.value(0, 3), changed);
  EXPECT_TRUE(WireCurves(held) == WireCurves(written));
  EXPECT_FALSE(WireCurves(held) == WireCurves(controller.calibration()));
}

TEST_F(MapWriteGuardWithSimulator, ALoadedMapIsWrittenAfterTheControllersCurvesAreReadIntoTheBackup) {
  const MapImage controller = seedMap(0);
  start(controller);
  const QString mapFile = simDir.filePath("tuned.zfd");
  const MapImage tuned = seedMap(11);
  ASSERT_TRUE(SaveDataToFile(tuned, QFile::encodeName(mapFile).toStdString()).ok);
  script.openName = mapFile;
  form->runModal = [](QDialog& dialog) {
    if (auto* load = qobject_cast<TLoadUOZ*>(&dialog)) load->LoadB->click();
    return dialog.result();
  };
  form->LoadDataFromFileA->trigger();

  form->SaveTableToBlockA->trigger();
  EXPECT_FALSE(form->SaveTableToBlockA->isEnabled());  // reading the backup first
  ASSERT_TRUE(QTest::qWaitFor([&] { return script.questions.size() == 1; }, kWaitMs));
  EXPECT_TRUE(script.questions[0].contains(QStringLiteral("tuned.zfd"))) << script.questions[0].toStdString();
  ASSERT_TRUE(QTest::qWaitFor([&] { return writeDone(); }, kWaitMs));
  EXPECT_EQ(count("tablesReceived"), 0);  // the map in memory was never replaced
  EXPECT_TRUE(WireCurves(curves()) == WireCurves(tuned.calibration()));
  ASSERT_EQ(backups().size(), 1);
  MapImage backup;
  ASSERT_TRUE(backup.setFromImage(fileBytes(form->lastBackupFile())));
  EXPECT_TRUE(WireCurves(backup.calibration()) == WireCurves(controller.calibration()));

  stop();
  EXPECT_TRUE(WireCurves(shownByCli(simMap)) == WireCurves(tuned.calibration()));
}

}  // namespace
}  // namespace zelt::test
