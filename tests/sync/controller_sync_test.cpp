// The decisions on what reaches the controller, one scripted schedule per fault.
#include <gtest/gtest.h>

#include <algorithm>

#include "sync_simulation.h"
#include "text/maps_texts.h"
#include "text/sync_texts.h"

namespace zelt::test {
namespace {

// The link, the sync and a scripted controller on fakes; the controller's bytes arrive in
// pieces of seven.
struct SyncRig : LinkObserver {
  FakeSerialPort port;
  FakeTimer timer;
  FakeTimer quiet;  // the boot loader's quiet interval (no firmware here)
  MapImage map;
  // Members are built in declaration order, so port, timers and map must come before link, which
  // reads and writes straight into the map's calibration and params.
  ControllerLink link{port, timer, quiet, map.calibration(), map.params()};
  MemoryBackups backups;
  // sync works on the same link and map and stores backups in memory; the constructor adds it as
  // an observer of the link.
  ControllerSync sync{link, map, backups};
  ScriptedController controller;
  std::vector<std::string> messages;
  int questions = 0;
  std::string detailsWhenOpened;
  bool unkept = false;
  // served is the index of the first write in port.writes that has not yet been handed to the
  // scripted controller.
  std::size_t served = 0;

  SyncRig() {
    link.addObserver(&sync);
    link.setManagerVersion("1.7.1.1314");
    // The automatic read after connecting goes to the backup target.
    link.setAutoReadTarget(ReadTarget::Backup);
    sync.message = [this](const std::string& text) { messages.push_back(text); };
    sync.questionOpened = [this] {
      ++questions;
      detailsWhenOpened = sync.question().details;  // what a window showing it at once sees
    };
    // The sync asks through this callback whether the curves hold unkept changes; editCurves sets
    // the flag it reads.
    sync.curvesUnkept = [this] { return unkept; };
  }
  // The observer is removed before link is destroyed, since members are destroyed after the
  // destructor body runs.
  ~SyncRig() override { link.removeObserver(&sync); }

  void serve() {
    while (served < port.writes.size()) {
      const auto w = port.writes[served++];
      // Only writes of at least 7 bytes that start with 0x55 are commands. The first 5 and last 2
      // bytes are stripped, so a 9-byte frame passes 2 bytes. Replies are collected from
      // controller.out instead of the callback.
      if (w.size() >= 7 && w[0] == 0x55) controller.command({w.begin() + 5, w.end() - 2}, [](const auto&) {});
    }
  }
  // Delivers everything the controller has to say, and what it answers to that, until quiet.
  void pump() {
    serve();
    // The guard stops the loop after 10000 pieces if the exchange never falls quiet.
    for (int guard = 0; guard < 10000 && !controller.out.empty(); ++guard) {
      // The output is handed over seven bytes at a time; 20 bytes arrive as 7, 7 and 6. Each piece
      // is served before the next, so new commands and their replies interleave as they would on a
      // line.
      const std::size_t n = std::min<std::size_t>(7, controller.out.size());
      std::vector<std::uint8_t> chunk(controller.out.begin(), controller.out.begin() + static_cast<std::ptrdiff_t>(n));
      controller.out.erase(controller.out.begin(), controller.out.begin() + static_cast<std::ptrdiff_t>(n));
      port.feedReceived(chunk);
      link.ComPortRxChar(port.bytesWaiting());
      serve();
    }
  }
  void connect() {
    link.PortONClick();
    pump();
  }
  // The watchdog's silence and the reconnection that follows.
  void loseAndReconnect() {
    // Dropping the undelivered bytes and then calling the watchdog handler reproduces a silence
    // longer than the watchdog time.
    controller.out.clear();
    link.TimerConnectTimer();
    pump();
  }
  bool anyWriteSent() const {
    for (const auto& w : port.writes) {
      // A frame counts as a write when its first byte after the 5-byte header is 64, 32 or 128.
      if (w.size() >= 7 && w[0] == 0x55 && (w[5] == 64 || w[5] == 32 || w[5] == 128)) return true;
    }
    return false;
  }
  void editCurves(double value = 20) {
    map.calibration().setValue(0, 3, value);
    // Marking the origin as edited and setting unkept is what makes the sync treat the curves as
    // the user's changes.
    sync.curveOrigin().edited();
    unkept = true;
  }
};

TEST(ControllerSync, ALinkLostAndBackWhileTheQuestionIsOpenWritesNothingAndSaysWhy) {
  // Both cases are checked: a link that is lost and comes back, and a link that is only lost.
  for (const bool back : {true, false}) {
    SyncRig rig;
    rig.link.setReadDataAfterConnect(true);
    rig.connect();
    rig.editCurves();
    // request returns no value when it accepts the exchange and a message when it refuses it.
    ASSERT_FALSE(rig.sync.request(Exchange::CurvesWrite));
    rig.pump();  // the backup read
    ASSERT_EQ(rig.sync.question().kind, QuestionKind::CurveWrite);
    // writes and served are reset together; otherwise serve would skip writes made after this
    // point.
    rig.port.clearWritten();
    rig.served = 0;
    if (back) {
      rig.loseAndReconnect();
    } else {
      rig.controller.out.clear();
      rig.link.TimerConnectTimer();
    }
    // Answering yes after the link has changed must refuse the write.
    rig.sync.answer(true);
    EXPECT_FALSE(rig.anyWriteSent()) << back;
    ASSERT_FALSE(rig.messages.empty()) << back;
    EXPECT_EQ(rig.messages.back(), sync_text::kStaleLink);
    // The backup read made before the question is discarded because no write follows it.
    EXPECT_EQ(rig.backups.discarded, 1) << "one backup per write that goes ahead";
    EXPECT_FALSE(rig.sync.busy());
  }
}

TEST(ControllerSync, AnEditWhileTheQuestionIsOpenIsNotWrittenUnseen) {
  SyncRig rig;
  rig.connect();
  rig.editCurves();
  ASSERT_FALSE(rig.sync.request(Exchange::CurvesWrite));
  rig.pump();
  // A second edit after the question opened makes the earlier answer stale, so only kStaleCurves
  // is said and nothing is written.
  rig.editCurves(25);
  rig.sync.answer(true);
  EXPECT_FALSE(rig.anyWriteSent());
  EXPECT_EQ(rig.messages, std::vector<std::string>{std::string(sync_text::kStaleCurves)});
}

TEST(ControllerSync, CurvesCountAsTheControllersOnlyOnceItAcknowledgedTheLastBlock) {
  SyncRig rig;
  rig.connect();
  rig.editCurves();
  ASSERT_FALSE(rig.sync.request(Exchange::CurvesWrite));
  rig.pump();
  rig.sync.answer(true);
  // serve sends only the first write command; its replies wait in controller.out.
  rig.serve();
  EXPECT_TRUE(rig.sync.writeUnderWay());
  EXPECT_TRUE(rig.sync.curvesDifferFromController());  // not written yet
  // Cut after a few blocks: the controller holds part of it, and the marks say it differs.
  for (int i = 0; i < 30; ++i) {
    // Thirty reply bytes are delivered one at a time, so the controller holds only part of the
    // write when the line goes silent.
    const std::uint8_t b = rig.controller.out.front();
    rig.controller.out.pop_front();
    rig.port.feedReceived({b});
    rig.link.ComPortRxChar(1);
    rig.serve();
  }
  rig.controller.out.clear();
  rig.link.TimerConnectTimer();
  EXPECT_FALSE(rig.sync.writeUnderWay());
  EXPECT_TRUE(rig.sync.curvesDifferFromController());
  // After a write is cut, the sync no longer claims to know the controller's curves.
  EXPECT_FALSE(rig.sync.controllerCurves().has_value());

  rig.pump();  // identified again; the write again goes to the end
  ASSERT_FALSE(rig.sync.request(Exchange::CurvesWrite));
  rig.pump();
  rig.sync.answer(true);
  rig.pump();
  EXPECT_FALSE(rig.sync.curvesDifferFromController());
  // After the full write, the controller's pages equal the main table image built from the map.
  EXPECT_EQ(rig.controller.pages, rig.map.calibration().buildMainTableImage());
}

TEST(ControllerSync, TheWriteQuestionSaysHowManyPointsWillChangeAndListsThem) {
  SyncRig rig;
  rig.connect();
  // Starting from the controller's own curves, exactly two points differ, so the question counts 2
  // and lists one line for each point.
  rig.map.calibration() = rig.controller.curves();
  rig.map.calibration().setValue(0, 3, 31.5);  // "Бензин 1", load curve 1, point 3
  rig.map.calibration().setValue(kIdleSlot, 0, 7);
  rig.sync.curveOrigin().edited();
  ASSERT_FALSE(rig.sync.request(Exchange::CurvesWrite));
  rig.pump();
  const SyncQuestion& q = rig.sync.question();
  ASSERT_EQ(q.kind, QuestionKind::CurveWrite);
  EXPECT_NE(q.text.find("Точек, отличающихся от калибровок блока: 2"), std::string::npos) << q.text;
  EXPECT_EQ(std::count(q.details.begin(), q.details.end(), '\n'), 2) << q.details;
  EXPECT_EQ(q.details.rfind("Бензин 1, Расход №1, ", 0), 0u) << q.details;
  EXPECT_NE(q.details.find("-> 31.5"), std::string::npos) << q.details;
  EXPECT_EQ(rig.detailsWhenOpened, q.details);

  // Known holdings ask at once, from the request itself: the list is there all the same.
  rig.sync.answer(false);
  ASSERT_FALSE(rig.sync.request(Exchange::CurvesWrite));
  ASSERT_EQ(rig.sync.question().kind, QuestionKind::CurveWrite);
  EXPECT_EQ(rig.detailsWhenOpened, rig.sync.question().details);
  EXPECT_FALSE(rig.detailsWhenOpened.empty());
}

TEST(ControllerSync, EveryOtherExchangeIsRefusedWhileAWriteRuns) {
  SyncRig rig;
  rig.connect();
  rig.editCurves();
  // Parameters are marked edited too, so a refused ParamsWrite cannot be put down to an unfilled
  // image.
  rig.sync.paramsEdited();
  ASSERT_FALSE(rig.sync.request(Exchange::CurvesWrite));
  rig.serve();  // the backup read is under way
  for (const Exchange e : {Exchange::CurvesRead, Exchange::ParamsRead, Exchange::CurvesWrite, Exchange::ParamsWrite}) {
    // All four exchanges are refused while the backup read runs.
    EXPECT_TRUE(rig.sync.request(e).has_value()) << static_cast<int>(e);
  }
  EXPECT_TRUE(rig.sync.refuseOtherExchange().has_value());
  rig.pump();
  rig.sync.answer(true);
  rig.serve();
  // Once the question has been answered and the write is running, other exchanges are still
  // refused; the refusal ends only when the write completes.
  EXPECT_TRUE(rig.sync.refuseOtherExchange().has_value());
  rig.pump();
  EXPECT_FALSE(rig.sync.refuseOtherExchange().has_value());
  EXPECT_FALSE(rig.sync.busy());
}

TEST(ControllerSync, AModeSwitchThatTookOverTheBackupReadLeavesNothingWaiting) {
  SyncRig rig;
  rig.connect();
  rig.editCurves();
  ASSERT_FALSE(rig.sync.request(Exchange::CurvesWrite));
  rig.link.setPuskAngle(true);  // let through without the windows' guard
  rig.pump();
  EXPECT_FALSE(rig.sync.busy());
  // A read request is accepted right away, so nothing from the abandoned write is still waiting.
  EXPECT_FALSE(rig.sync.request(Exchange::CurvesRead).has_value());
}

TEST(ControllerSync, TheReadAfterConnectingKeepsChangesNobodyKeptAndSaysTheControllerDiffers) {
  SyncRig rig;
  rig.link.setReadDataAfterConnect(true);
  rig.connect();
  // Nothing unkept: the controller's data is taken.
  EXPECT_TRUE(rig.map.calibration() == rig.controller.curves());
  EXPECT_EQ(rig.map.params(), rig.controller.params);
  rig.editCurves(33);
  rig.map.params()[3] = 99;
  rig.sync.paramsEdited();
  const CalibrationSet edited = rig.map.calibration();
  rig.loseAndReconnect();  // cranking: a silence over the watchdog time
  EXPECT_TRUE(rig.map.calibration() == edited);
  EXPECT_EQ(rig.map.params()[3], 99);
  EXPECT_TRUE(rig.sync.curvesDifferFromController());
  // The two messages come in this order: parameters first, then curves.
  EXPECT_EQ(rig.messages, (std::vector<std::string>{std::string(sync_text::kAutoReadParamsDiffer),
                                                    std::string(sync_text::kAutoReadCurvesDiffer)}));
}

TEST(ControllerSync, AParameterImageNothingFilledIsNotWritten) {
  SyncRig rig;
  rig.connect();
  // value_or("") turns the refusal into its text; an image never filled is refused with
  // kParamsNotFilled before any byte is sent.
  EXPECT_EQ(rig.sync.request(Exchange::ParamsWrite).value_or(""), sync_text::kParamsNotFilled);
  EXPECT_FALSE(rig.anyWriteSent());
  rig.map.params()[3] = 7;
  rig.sync.paramsEdited();
  EXPECT_TRUE(rig.sync.paramsUnsaved());
  ASSERT_FALSE(rig.sync.request(Exchange::ParamsWrite));
  rig.pump();
  EXPECT_EQ(rig.controller.params[3], 7);
  EXPECT_FALSE(rig.sync.paramsUnsaved());
  // The parameter write keeps exactly one backup of the parameters.
  EXPECT_EQ(rig.backups.paramBackups.size(), 1u);
}

TEST(ControllerSync, TheCurveBackupHoldsOnlyParametersReadFromTheController) {
  SyncRig rig;
  rig.connect();
  rig.map.params().fill(0x77);  // the window's image, never the controller's
  rig.editCurves();
  ASSERT_FALSE(rig.sync.request(Exchange::CurvesWrite));
  rig.pump();
  ASSERT_EQ(rig.backups.curveBackups.size(), 1u);
  EXPECT_TRUE(rig.backups.curveBackups[0] == rig.controller.curves());
  EXPECT_FALSE(rig.backups.curveBackupParams[0].has_value());  // never read: not stored as the controller's
  EXPECT_NE(rig.sync.question().text.find(sync_text::kBackupWithoutParams), std::string::npos)
      << "the question says the backup holds the curves only";
  // Answering no discards the backup that was read for the question and writes nothing.
  rig.sync.answer(false);
  EXPECT_EQ(rig.backups.discarded, 1);
  EXPECT_FALSE(rig.anyWriteSent());
}

TEST(ControllerSync, TheParameterRangeQuestionSaysHowManyFieldsWillChange) {
  SyncRig rig;
  rig.connect();
  ASSERT_FALSE(rig.sync.request(Exchange::ParamsRead));
  rig.pump();
  ASSERT_EQ(rig.map.params(), rig.controller.params);
  // The range check is replaced with one that always reports a problem, so the write must ask
  // first.
  rig.sync.paramsRangeQuestion = [] { return std::optional<std::string>("Значения вне диапазона. Записать?"); };
  // One bit is flipped in each of two bytes, so exactly two fields differ from the controller.
  rig.map.params()[3] ^= 0x01;
  rig.map.params()[40] ^= 0x10;
  rig.sync.paramsEdited();
  ASSERT_FALSE(rig.sync.request(Exchange::ParamsWrite));
  rig.pump();
  const SyncQuestion& q = rig.sync.question();
  ASSERT_EQ(q.kind, QuestionKind::ParamsOutOfRange);
  const std::size_t count = q.text.find(sync_text::kParamsWriteDiffCount);
  ASSERT_NE(count, std::string::npos) << q.text;
  // The count comes right after the label and ends the text.
  EXPECT_EQ(q.text.substr(count + sync_text::kParamsWriteDiffCount.size()), "2") << q.text;
  EXPECT_EQ(std::count(q.details.begin(), q.details.end(), '\n'), 2) << q.details;
  EXPECT_FALSE(rig.anyWriteSent());
}

// Hands the controller's bytes over one at a time until `stop` says so, then the line goes
// silent over the watchdog's time.
template <typename Stop>
void cutWhen(SyncRig& rig, Stop stop) {
  rig.serve();
  // stop is checked before each byte, and the guard ends the loop after 100000 bytes.
  for (int guard = 0; guard < 100000 && !rig.controller.out.empty() && !stop(); ++guard) {
    const std::uint8_t b = rig.controller.out.front();
    rig.controller.out.pop_front();
    rig.port.feedReceived({b});
    rig.link.ComPortRxChar(1);
    rig.serve();
  }
  rig.controller.out.clear();
  rig.link.TimerConnectTimer();
}

TEST(ControllerSync, AReadCutShortSaysSoAndLeavesTheMapInMemoryAsItWas) {
  struct Case {
    const char* name;
    Exchange what;
    Reply cutIn;      // the reply the read waits for when the line goes silent
    int bytesBefore;  // bytes taken while it waited for that kind of reply
    std::string_view said;
  };
  const Case cases[] = {
      {"parameters, nothing answered", Exchange::ParamsRead, Reply::ParamsRead, 0, sync_text::kParamsReadCut},
      {"curves, first page", Exchange::CurvesRead, Reply::PageRead, 0, sync_text::kCurvesReadCut},
      {"curves, about twenty pages in", Exchange::CurvesRead, Reply::PageRead, 1500, sync_text::kCurvesReadCut},
      {"curves, every page but not the short tables", Exchange::CurvesRead, Reply::ShortTableRead, 30,
       sync_text::kCurvesReadCut},
  };
  for (const Case& c : cases) {
    SyncRig rig;
    rig.connect();
    rig.editCurves(17);
    rig.map.params()[3] = 42;
    rig.sync.paramsEdited();
    const Bytes before = rig.map.image();
    ASSERT_FALSE(rig.sync.request(c.what)) << c.name;
    int inState = 0;
    cutWhen(rig, [&] {
      // Bytes are counted only while the link waits for the case's reply kind. With bytesBefore 0,
      // the cut falls before the first such byte; with 1500, it falls after 1500 bytes.
      if (rig.link.expectedReply() != static_cast<int>(c.cutIn)) return false;
      return inState++ >= c.bytesBefore;
    });
    EXPECT_FALSE(rig.link.identified()) << c.name;
    // A read that is cut short leaves the whole map image unchanged byte for byte.
    EXPECT_EQ(rig.map.image(), before) << c.name;
    ASSERT_FALSE(rig.messages.empty()) << c.name;
    EXPECT_EQ(rig.messages.back(), c.said) << c.name;
    // Every read-cut message starts with the same opening words.
    EXPECT_TRUE(rig.messages.back().starts_with("Чтение прервано")) << c.name;
  }
}

TEST(ControllerSync, ABackupReadCutShortSaysTheWriteDidNotStart) {
  SyncRig rig;
  rig.connect();
  rig.editCurves(17);
  const Bytes before = rig.map.image();
  ASSERT_FALSE(rig.sync.request(Exchange::CurvesWrite));
  // The cut comes after 300 bytes, while the backup read for the write is still running.
  cutWhen(rig, [&, n = 0]() mutable { return ++n > 300; });
  EXPECT_FALSE(rig.anyWriteSent());
  EXPECT_EQ(rig.map.image(), before);
  EXPECT_EQ(rig.messages, std::vector<std::string>{std::string(sync_text::kBackupReadCut)});
  EXPECT_FALSE(rig.sync.busy());
}

TEST(ControllerSync, AReadThatEndsSaysNothingAndALinkLostOutsideAReadSaysNoReadWasCut) {
  SyncRig rig;
  rig.connect();
  ASSERT_FALSE(rig.sync.request(Exchange::CurvesRead));
  rig.pump();
  rig.controller.out.clear();
  rig.link.TimerConnectTimer();
  EXPECT_FALSE(rig.link.identified());
  // A read that ended before the link was lost gives no message at all.
  EXPECT_TRUE(rig.messages.empty());
}

TEST(ControllerSync, ARestoredMapKeepsItsMarksButNotWhatTheControllerHolds) {
  RecoveryState kept;
  std::uint32_t chip = 0;
  {
    SyncRig before;
    before.connect();
    ASSERT_FALSE(before.sync.request(Exchange::CurvesRead));
    before.pump();
    before.editCurves(21);
    before.map.params()[5] = 9;
    before.sync.paramsEdited();
    chip = before.link.chipId();
    kept.map = before.map;
    before.sync.fillRecovery(kept);
    EXPECT_EQ(kept.origin.source(), CurveSource::Edited);
    EXPECT_TRUE(kept.paramsUnkept);
    ASSERT_TRUE(kept.controllerCurves.has_value());
    EXPECT_EQ(kept.controllerChip, chip);
  }
  SyncRig after;
  // The map is restored before the sync's marks, as the sync reads the map it is given.
  after.map = kept.map;
  after.sync.restore(kept);
  EXPECT_TRUE(after.sync.curvesDifferFromController());
  EXPECT_TRUE(after.sync.paramsUnsaved());
  EXPECT_TRUE(after.sync.paramsFilled());
  EXPECT_EQ(after.sync.curveOrigin().source(), CurveSource::Edited);
  RecoveryState again;
  again.map = after.map;
  after.sync.fillRecovery(again);
  // Filling again from the restored sync must give a state equal to the one restored.
  EXPECT_TRUE(again == kept);

  // The same controller: the mark stays. Its curves may have changed since the crash, so a
  // write reads them into a backup first.
  after.unkept = true;
  after.connect();
  EXPECT_EQ(after.link.chipId(), chip);
  EXPECT_TRUE(after.sync.curvesDifferFromController());
  // On reconnecting to the same chip, the restored state still lists no curves held for it, so a
  // write must read a backup first.
  EXPECT_EQ(after.sync.holdings().curves(chip), nullptr);
  ASSERT_FALSE(after.sync.request(Exchange::CurvesWrite));
  after.pump();
  ASSERT_EQ(after.sync.question().kind, QuestionKind::CurveWrite);
  // That write leads to exactly one curve backup before the question.
  EXPECT_EQ(after.backups.curveBackups.size(), 1u);
}

}  // namespace
}  // namespace zelt::test
