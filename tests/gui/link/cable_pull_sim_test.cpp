// Pulling the cable in the middle of a write: the simulated controller goes silent while the
// curves, the parameters or a firmware update are on their way. The windows must fall back to
// the disconnected state, tell the user, reconnect by themselves when the line comes back, and a
// repeated write must then complete and read back whole.
#include <gtest/gtest.h>

#include <QAction>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "link/SettingForm_f.h"
#include "maps/UOZForm_f.h"
#include "maps/UOZHistory.h"
#include "params/ParamsForm_f.h"
#include "shell/startup.h"
#include "support/simulator_process.h"
#include "text/link_texts.h"

namespace zelt::test {
namespace {

constexpr int kWaitMs = 10000;

QString u8(const char* text) {
  return QString::fromUtf8(text);
}

struct TransferWatcher : LinkObserver {
  void onParametersReceived() override { ++paramsReceived; }
  void onTablesReceived() override { ++tablesReceived; }
  void onTablesWritten() override { ++tablesWritten; }
  int paramsReceived = 0;
  int tablesReceived = 0;
  int tablesWritten = 0;
};

class CablePullTest : public ::testing::Test {
 protected:
  void start(const QStringList& simArguments) {
    const QString port = startSimulator(sim, simArguments);
    ASSERT_FALSE(port.isEmpty());
    StartOptions options;
    options.dataDir = dataDir.path();
    options.splash = false;
    program = std::make_unique<Application>(options);
    program->context().setPortOverride(port, QString());
    program->context().link().addObserver(&watcher);
    form = program->context().SettingForm;
    form->showMessage = [this](const QString& text) { messages << text; };
    form->runPortSetup = [](SerialSettings&) { return false; };
    form->confirmFirmware = [](const QString&) { return true; };
    program->context().ParamsForm->showMessage = [this](const QString& text) { messages << text; };
    // The questions before a write are answered with OK, as the user who chose the write does.
    program->context().ParamsForm->askQuestion = [](const QString&) { return true; };
    MapsDialogs& maps = program->context().UOZForm->dialogs;
    maps.ask = [](QWidget*, const QString&) { return true; };
    maps.message = [this](QWidget*, const QString& text) { messages << text; };

    form->PortON->click();
    ASSERT_TRUE(QTest::qWaitFor([this] { return connected(); }, kWaitMs));
  }

  void TearDown() override {
    if (program) {
      program->context().link().removeObserver(&watcher);
    }
    program.reset();
    stopSimulator(sim);
  }

  void command(const char* word) { simulatorCommand(sim, word); }

  // The line goes silent, the link notices, the user is told; then the line comes back.
  void pullAndReplugTheCable(const char* expectedMessage) {
    command("silence");
    ASSERT_TRUE(QTest::qWaitFor([this] { return !connected(); }, kWaitMs));
    ASSERT_TRUE(QTest::qWaitFor([&] { return messages.contains(u8(expectedMessage)); }, kWaitMs))
        << messages.join('|').toStdString();
    EXPECT_EQ(messages.count(u8(expectedMessage)), 1);
    TUOZForm& maps = *program->context().UOZForm;
    EXPECT_FALSE(maps.SaveTableToBlockA->isEnabled());
    EXPECT_FALSE(maps.SaveParamsToBlockA->isEnabled());

    command("resume");
    ASSERT_TRUE(QTest::qWaitFor([this] { return connected(); }, kWaitMs));
    EXPECT_TRUE(maps.SaveTableToBlockA->isEnabled());
  }

  [[nodiscard]] bool connected() const {
    return form->windowTitle().startsWith(u8(texts::kSettingsCaption) + u8(texts::kFirmwareCaptionPart));
  }
  [[nodiscard]] ControllerLink& link() { return program->context().link(); }
  [[nodiscard]] bool idle() { return link().identified() && link().expectedReply() == 1; }

  QProcess sim;
  QTemporaryDir dataDir;
  std::unique_ptr<Application> program;
  TSettingForm* form = nullptr;
  TransferWatcher watcher;
  QStringList messages;
};

TEST_F(CablePullTest, CurveWriteCutShortIsReportedAndARepeatedWriteCompletes) {
  // A slow line, so that the write is still going when the cable comes out.
  start({"--baud", "9600"});
  CalibrationSet& set = program->context().map().calibration();
  TUOZForm& maps = *program->context().UOZForm;
  // The user's map, an edit of the map's history like any other (so it counts as kept nowhere
  // and the reconnection's read never replaces it).
  maps.history().step(QStringLiteral("map"), [&set] {
    for (int slot = 0; slot < 64; ++slot) {
      for (int k = 0; k < 27; ++k) {
        // 1..29.5: inside every characteristic's limits, so showing a curve never clamps it.
        set.setValue(slot, k, 1 + ((slot * 7 + k * 3) % 58) * 0.5);
      }
    }
  });
  const MainTableImage written = set.buildMainTableImage();

  // The controller's curves are read into the backup first; the cable comes out in the write.
  maps.SaveTableToBlockA->trigger();
  ASSERT_TRUE(QTest::qWaitFor(
      [this] {
        return link().expectedReply() == static_cast<int>(Reply::PageWrite) && form->PB->value() >= 4;
      },
      kWaitMs));
  pullAndReplugTheCable(texts::kWriteInterrupted);
  // Whatever the reconnection reads comes in before the user writes again.
  ASSERT_TRUE(QTest::qWaitFor([this] { return idle(); }, kWaitMs));

  // The backup read comes first again (what the controller holds is unknown after the cut),
  // then the question, then the write: only its acknowledgement ends it.
  maps.SaveTableToBlockA->trigger();
  ASSERT_TRUE(QTest::qWaitFor([this] { return watcher.tablesWritten == 1; }, kWaitMs))
      << messages.join('|').toStdString();
  ASSERT_TRUE(QTest::qWaitFor([this] { return idle(); }, kWaitMs));
  set.setValue(3, 3, 0.0);  // spoil our copy: the read-back must bring the written value again
  maps.LoadTableFromBlockA->trigger();
  ASSERT_TRUE(QTest::qWaitFor([this] { return watcher.tablesReceived == 1; }, kWaitMs))
      << messages.join('|').toStdString();
  const MainTableImage back = set.buildMainTableImage();
  for (std::size_t i = 0; i < back.size(); ++i) {
    if (i % 32 < 27) {
      ASSERT_EQ(back[i], written[i]) << "slot " << i / 32 << " point " << i % 32;
    }
  }
  EXPECT_EQ(messages.count(u8(texts::kWriteInterrupted)), 1);
}

TEST_F(CablePullTest, ParameterWriteIntoASilentLineIsReportedAndARepeatedWriteCompletes) {
  start({});
  TParamsForm& params = *program->context().ParamsForm;
  params.LoadParams_B->click();
  ASSERT_TRUE(QTest::qWaitFor([this] { return watcher.paramsReceived == 1 && idle(); }, kWaitMs));
  ParamImage& image = program->context().map().params();

  // The cable comes out just as the parameters go: the controller never gets them.
  command("silence");
  QTest::qWait(50);
  program->context().UOZForm->SaveParamsToBlockA->trigger();
  const ParamImage sent = image;
  pullAndReplugTheCable(texts::kWriteInterrupted);

  program->context().UOZForm->SaveParamsToBlockA->trigger();
  ASSERT_TRUE(QTest::qWaitFor([this] { return idle(); }, kWaitMs));
  image.fill(0);
  params.LoadParams_B->click();
  ASSERT_TRUE(QTest::qWaitFor([this] { return watcher.paramsReceived == 2 && idle(); }, kWaitMs));
  EXPECT_EQ(image, sent);
}

TEST_F(CablePullTest, FirmwareUpdateCutShortEndsWithTheFailureMessageAndCanBeRepeated) {
  QTemporaryDir folder;
  const QString received = folder.filePath(QStringLiteral("received.bin"));
  start({"--firmware-out", received});
  const QString path = folder.filePath(QStringLiteral("update.zbf"));
  QByteArray firmware;
  // Each block waits for the boot loader's request to stand alone on a quiet line (30 ms).
  for (int i = 0; i < 64 * 300; ++i) {
    firmware.append(static_cast<char>((i * 131) >> 3));
  }
  {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(firmware);
  }
  form->chooseFirmwareFile = [path] { return path; };

  form->WriteFirmware->click();
  ASSERT_TRUE(QTest::qWaitFor([this] { return form->PB->value() >= 50; }, kWaitMs));
  ASSERT_LT(form->PB->value(), form->PB->maximum() / 2);
  messages.clear();
  pullAndReplugTheCable(texts::kFirmwareFailed);
  EXPECT_FALSE(link().bootLoaderMode());
  EXPECT_FALSE(messages.contains(u8(texts::kFirmwareDone)));

  messages.clear();
  form->WriteFirmware->click();
  ASSERT_TRUE(QTest::qWaitFor([this] { return messages.contains(u8(texts::kFirmwareDone)); }, 30000))
      << messages.join('|').toStdString();
  EXPECT_FALSE(messages.contains(u8(texts::kFirmwareFailed)));
  ASSERT_TRUE(QTest::qWaitFor([this] { return connected(); }, kWaitMs));
  QFile out(received);
  ASSERT_TRUE(out.open(QIODevice::ReadOnly));
  EXPECT_TRUE(out.readAll() == firmware);
}

}  // namespace
}  // namespace zelt::test
