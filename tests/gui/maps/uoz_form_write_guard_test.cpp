// The guard before the map window writes to the controller: nothing never filled is written,
// nothing is written while a read runs, and every write keeps what the controller held.
#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStatusBar>

#include "link/SettingForm_f.h"
#include "maps/LoadUOZ_f.h"
#include "maps/zfd_reader.h"
#include "maps_gui_support.h"
#include "params/ParamsForm_f.h"
#include "params/params_test_support.h"
#include "text/maps_texts.h"
#include "text/sync_texts.h"

namespace zelt::test {
namespace {

QString text(std::string_view t) {
  return QString::fromUtf8(t.data(), static_cast<qsizetype>(t.size()));
}

Bytes fileBytes(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return {};
  const QByteArray all = f.readAll();
  return Bytes(all.begin(), all.end());
}

class MapWriteGuard : public MapWindowTest {
 protected:
  MapWriteGuard() {
    app.context().ParamsForm->askQuestion = [this](const QString& q) {
      paramQuestions << q;
      return true;
    };
  }

  std::vector<std::vector<std::uint8_t>> sent() {
    std::vector<std::vector<std::uint8_t>> out;
    for (const auto& w : app.port->writes) {
      if (w.size() >= 7 && w[0] == 0x55 && w[2] == 0xAA) out.emplace_back(w.begin() + 5, w.end() - 2);
    }
    return out;
  }
  // Answers every request of a curve read as a controller holding `held` would.
  void answerCurveRead(const CalibrationSet& held) {
    const MainTableImage image = held.buildMainTableImage();
    for (int i = 0; i < 40 && !sent().empty(); ++i) {
      const auto last = sent().back();
      if (last[0] == 48) {
        const int page = last[1] * 8 + last[2] / 2;
        std::vector<std::uint8_t> reply = {49, last[1], last[2]};
        for (int j = 0; j < 64; ++j)
          reply.push_back(page < 32 ? image[static_cast<std::size_t>(page * 64 + j)] : 0);
        app.receiveFrame(reply);
      } else if (last[0] == 112) {
        std::vector<std::uint8_t> reply = {113, last[1]};
        const ShortTable table = held.buildShortTable(last[1]);
        reply.insert(reply.end(), table.begin(), table.end());
        app.receiveFrame(reply);
      } else {
        break;
      }
    }
    // A question that follows a backup read is shown from the event loop.
    QCoreApplication::processEvents();
  }
  // Acknowledges every page and short table of a curve write.
  void answerCurveWrite() {
    for (int i = 0; i < 40 && app.context().link().transferRunning(); ++i) {
      app.receiveFrame({static_cast<std::uint8_t>(sent().back()[0] == 64 ? 65 : 129)});
    }
  }
  QStringList backups(const QString& pattern) {
    return QDir(app.folder() + QStringLiteral("/backups")).entryList({pattern}, QDir::Files);
  }
  bool anyWrite() {
    for (const auto& p : sent()) {
      if (p[0] == 64 || p[0] == 32) return true;
    }
    return false;
  }

  static CalibrationSet controllerCurves() {
    CalibrationSet held;
    for (int slot = 0; slot < kLoadCurveSlots; ++slot) {
      for (int k = 0; k < kPointCount; ++k) held.setValue(slot, k, 10 + (slot + k) % 20 * 0.5);
    }
    for (int k = 0; k < 18; ++k) held.setValue(kIdleSlot, k, 6 + k * 0.5);
    return held;
  }

  QStringList paramQuestions;
};

TEST_F(MapWriteGuard, ASetNothingFilledIsNotWritten) {
  app.connectAndIdentify();
  ASSERT_TRUE(form->SaveTableToBlockA->isEnabled());
  form->SaveTableToBlockA->trigger();
  EXPECT_EQ(script.messages, QStringList{text(kCurvesNotFilledText)});
  EXPECT_TRUE(script.questions.isEmpty());
  EXPECT_TRUE(sent().empty());
  EXPECT_TRUE(backups("*").isEmpty());
}

TEST_F(MapWriteGuard, WriteActionsAreOffWhileAReadRuns) {
  app.connectAndIdentify();
  form->LoadTableFromBlockA->trigger();
  EXPECT_FALSE(form->SaveTableToBlockA->isEnabled());
  EXPECT_FALSE(form->SaveParamsToBlockA->isEnabled());
  form->SaveTableToBlockA->trigger();  // a shortcut on a disabled action does nothing
  EXPECT_FALSE(anyWrite());
  answerCurveRead(controllerCurves());
  EXPECT_TRUE(form->SaveTableToBlockA->isEnabled());
  EXPECT_TRUE(form->SaveParamsToBlockA->isEnabled());
}

TEST_F(MapWriteGuard, TheReadAfterConnectHoldsTheWritesOffToo) {
  app.context().link().setReadDataAfterConnect(true);
  app.connectAndIdentify();
  EXPECT_FALSE(form->SaveTableToBlockA->isEnabled());
  app.receiveFrame(paramsReplyPayload(app.context().map().params()));
  EXPECT_FALSE(form->SaveTableToBlockA->isEnabled());
  answerCurveRead(controllerCurves());
  EXPECT_TRUE(form->SaveTableToBlockA->isEnabled());
}

TEST_F(MapWriteGuard, ReadEditWriteBacksUpWhatWasReadAndSaysWhatGoesWhere) {
  app.connectAndIdentify();
  const CalibrationSet held = controllerCurves();
  form->LoadTableFromBlockA->trigger();
  answerCurveRead(held);
  form->PointUpA->trigger();  // the user's edit
  app.port->clearWritten();
  form->SaveTableToBlockA->trigger();

  ASSERT_EQ(backups("*.zfd").size(), 1);
  MapImage backup;
  ASSERT_TRUE(backup.setFromImage(fileBytes(form->lastBackupFile())));
  EXPECT_EQ(backup.calibration().buildMainTableImage(), held.buildMainTableImage());
  ASSERT_EQ(script.questions.size(), 1);
  const QString& q = script.questions[0];
  EXPECT_TRUE(q.contains(QStringLiteral("ChipID:46543210"))) << q.toStdString();
  EXPECT_TRUE(q.contains(QStringLiteral("изменённая карта"))) << q.toStdString();
  EXPECT_TRUE(q.contains(QDir::toNativeSeparators(form->lastBackupFile()))) << q.toStdString();
  ASSERT_FALSE(sent().empty());
  EXPECT_EQ(sent().front()[0], 64);  // no second read: this run knows what the controller holds
}

TEST_F(MapWriteGuard, CancellingTheQuestionWritesNothing) {
  app.connectAndIdentify();
  form->LoadTableFromBlockA->trigger();
  answerCurveRead(controllerCurves());
  app.port->clearWritten();
  script.answers = {false};
  form->SaveTableToBlockA->trigger();
  EXPECT_EQ(script.questions.size(), 1);
  EXPECT_FALSE(anyWrite());
}

TEST_F(MapWriteGuard, ALoadedMapIsWrittenAfterReadingTheControllersCurvesIntoTheBackupOnly) {
  app.connectAndIdentify();
  script.openName = QStringLiteral(ZELT_TEST_DATA_DIR "/maps/full_map.zfd");
  form->runModal = [](QDialog& dialog) {
    if (auto* load = qobject_cast<TLoadUOZ*>(&dialog)) load->LoadB->click();
    return dialog.result();
  };
  form->LoadDataFromFileA->trigger();
  const CalibrationSet loaded = curves();
  app.port->clearWritten();

  form->SaveTableToBlockA->trigger();
  ASSERT_FALSE(sent().empty());
  EXPECT_EQ(sent().front(), (std::vector<std::uint8_t>{48, 0, 0}));  // the controller is read first
  EXPECT_TRUE(script.questions.isEmpty());
  EXPECT_FALSE(form->SaveTableToBlockA->isEnabled());
  EXPECT_FALSE(form->LoadTableFromBlockA->isEnabled());
  const CalibrationSet held = controllerCurves();
  answerCurveRead(held);

  EXPECT_TRUE(curves() == loaded);  // the map in memory was left alone
  ASSERT_EQ(backups("*.zfd").size(), 1);
  MapImage backup;
  ASSERT_TRUE(backup.setFromImage(fileBytes(form->lastBackupFile())));
  EXPECT_EQ(backup.calibration().buildMainTableImage(), held.buildMainTableImage());
  for (int t = 1; t <= kShortTableCount; ++t) {
    EXPECT_EQ(backup.calibration().buildShortTable(t), held.buildShortTable(t)) << t;
  }
  ASSERT_EQ(script.questions.size(), 1);
  EXPECT_TRUE(script.questions[0].contains(QStringLiteral("full_map.zfd")))
      << script.questions[0].toStdString();
  // Then the loaded map goes out, page 0 first.
  const auto pages = loaded.buildMainTableImage();
  std::vector<std::uint8_t> page0 = {64, 0, 0};
  page0.insert(page0.end(), pages.begin(), pages.begin() + 64);
  EXPECT_EQ(sent().back(), page0);
  answerCurveWrite();
  EXPECT_TRUE(form->SaveTableToBlockA->isEnabled());

  // The next write knows what the controller holds now: the map just written.
  app.port->clearWritten();
  form->SaveTableToBlockA->trigger();
  EXPECT_EQ(sent().front()[0], 64);
  ASSERT_EQ(backups("*.zfd").size(), 2);
  ASSERT_TRUE(backup.setFromImage(fileBytes(form->lastBackupFile())));
  EXPECT_EQ(backup.calibration().buildMainTableImage(), loaded.buildMainTableImage());
}

// A write that the controller acknowledged says so in the status lines, without a message box;
// nothing is said before the acknowledgement.
TEST_F(MapWriteGuard, FinishedWritesAreToldInTheStatusLine) {
  app.connectAndIdentify();
  form->LoadTableFromBlockA->trigger();
  answerCurveRead(controllerCurves());
  // The read that ended says so; the write says nothing until it is acknowledged.
  EXPECT_EQ(form->StatusBar->currentMessage(), QStringLiteral("Калибровки считаны из блока."));
  form->PointUpA->trigger();
  form->SaveTableToBlockA->trigger();
  EXPECT_EQ(form->StatusBar->currentMessage(), QStringLiteral("Калибровки считаны из блока."));
  answerCurveWrite();
  EXPECT_EQ(form->StatusBar->currentMessage(), QStringLiteral("Калибровки записаны в блок."));

  app.context().sync().paramsEdited();  // an edit in the parameters window
  form->SaveParamsToBlockA->trigger();
  app.receiveFrame(paramsReplyPayload(app.context().map().params()));  // the backup read
  EXPECT_EQ(form->StatusBar->currentMessage(), QStringLiteral("Калибровки записаны в блок."));
  EXPECT_TRUE(app.context().ParamsForm->StatusBar->currentMessage().isEmpty());
  app.receiveFrame({33});
  EXPECT_EQ(form->StatusBar->currentMessage(), QStringLiteral("Параметры записаны в блок."));
  EXPECT_EQ(app.context().ParamsForm->StatusBar->currentMessage(),
            QStringLiteral("Параметры записаны в блок."));
  EXPECT_TRUE(script.messages.isEmpty());
}

TEST_F(MapWriteGuard, ALostLinkDropsTheWriteWaitingForItsBackup) {
  app.connectAndIdentify();
  form->PointUpA->trigger();  // an edit
  form->SaveTableToBlockA->trigger();
  app.context().link().TimerConnectTimer();  // the watchdog: link lost
  app.connectAndIdentify();
  EXPECT_TRUE(form->SaveTableToBlockA->isEnabled());
  EXPECT_FALSE(app.context().link().transferRunning());
  EXPECT_FALSE(anyWrite());
  EXPECT_TRUE(backups("*").isEmpty());
}

TEST_F(MapWriteGuard, AParameterWriteKeepsWhatTheControllerHeldBeside) {
  app.connectAndIdentify();
  ParamImage held{};
  for (std::size_t i = 0; i < held.size(); ++i) held[i] = static_cast<std::uint8_t>(200 - i);
  app.context().sync().paramsEdited();  // an edit in the parameters window
  form->SaveParamsToBlockA->trigger();
  ASSERT_EQ(sent().size(), 1u);
  EXPECT_EQ(sent()[0], std::vector<std::uint8_t>{16});  // read into the backup first
  app.receiveFrame(paramsReplyPayload(held));
  EXPECT_EQ(app.context().ParamsForm->values().MaxRPM, 5900);  // the window was not unpacked
  ASSERT_EQ(backups("*.parw").size(), 1);
  EXPECT_EQ(fileBytes(form->lastBackupFile()), Bytes(held.begin(), held.end()));
  const auto payloads = sent();
  ASSERT_EQ(payloads.size(), 2u);
  EXPECT_EQ(payloads[1][0], 32);
  EXPECT_EQ(fileBytes(app.folder() + QStringLiteral("/parw")),
            Bytes(payloads[1].begin() + 1, payloads[1].end()));

  app.receiveFrame({33});                      // acknowledged; the next write backs up what was written
  std::vector<std::uint8_t> telemetry(20, 0);  // telemetry again: the exchange is over
  telemetry[0] = 1;
  app.receiveFrame(telemetry);
  app.port->clearWritten();
  form->SaveParamsToBlockA->trigger();
  ASSERT_EQ(sent().size(), 1u);
  EXPECT_EQ(sent()[0][0], 32);
  EXPECT_EQ(backups("*.parw").size(), 2);
}

// The window's untouched defaults never replace the controller's parameters.
TEST_F(MapWriteGuard, AParameterImageNothingFilledIsNotWritten) {
  app.connectAndIdentify();
  form->SaveParamsToBlockA->trigger();
  EXPECT_EQ(script.messages, QStringList{text(sync_text::kParamsNotFilled)});
  EXPECT_TRUE(sent().empty());
  EXPECT_TRUE(backups("*").isEmpty());
}

// A question is a nested event loop: the line went silent (cranking) and the controller came
// back while it was open, the read after connecting ran. The "yes" writes nothing, says why,
// and the edit stays in memory.
TEST_F(MapWriteGuard, AYesAfterTheLinkWasLostAndBackWritesNothing) {
  app.context().link().setReadDataAfterConnect(true);
  app.connectAndIdentify();
  app.receiveFrame(paramsReplyPayload(app.context().map().params()));
  answerCurveRead(controllerCurves());
  form->PointUpA->trigger();
  const CalibrationSet edited = curves();
  form->dialogs.ask = [&](QWidget*, const QString&) {
    app.context().link().TimerConnectTimer();
    app.receiveFrame(LinkRig::identPayload());
    app.receiveFrame(paramsReplyPayload(app.context().map().params()));
    answerCurveRead(controllerCurves());
    app.port->clearWritten();
    return true;
  };
  form->SaveTableToBlockA->trigger();
  QCoreApplication::processEvents();
  EXPECT_FALSE(anyWrite());
  EXPECT_TRUE(script.messages.contains(text(sync_text::kStaleLink))) << script.messages.join('\n').toStdString();
  EXPECT_TRUE(script.messages.contains(text(sync_text::kAutoReadCurvesDiffer)));
  EXPECT_TRUE(curves() == edited);
  EXPECT_TRUE(form->SaveTableToBlockA->isEnabled());
}

// While a write runs, reads and the service-mode boxes are off too.
TEST_F(MapWriteGuard, ReadActionsAreOffWhileAWriteRuns) {
  app.connectAndIdentify();
  form->LoadTableFromBlockA->trigger();
  answerCurveRead(controllerCurves());
  form->PointUpA->trigger();
  form->SaveTableToBlockA->trigger();
  ASSERT_TRUE(app.context().link().transferRunning());
  EXPECT_FALSE(form->LoadTableFromBlockA->isEnabled());
  EXPECT_FALSE(form->LoadParamsFromBlockA->isEnabled());
  EXPECT_FALSE(app.context().ParamsForm->SaveParams_B->isEnabled());
  EXPECT_TRUE(app.context().sync().refuseOtherExchange().has_value());
  TSettingForm* settings = app.context().SettingForm;
  EXPECT_FALSE(settings->PuskAngle->isEnabled());
  EXPECT_FALSE(settings->WriteFirmware->isEnabled());
  EXPECT_TRUE(app.context().sync().curvesDifferFromController());  // not acknowledged yet
  EXPECT_TRUE(form->MapStateLabel->text().contains(QStringLiteral("Отличается от блока")));
  answerCurveWrite();
  EXPECT_TRUE(form->LoadTableFromBlockA->isEnabled());
  EXPECT_TRUE(settings->PuskAngle->isEnabled());
  EXPECT_FALSE(app.context().sync().curvesDifferFromController());
}

}  // namespace
}  // namespace zelt::test
