// Reads into the backup only (the read before a write) and the end of a curve write.
#include <gtest/gtest.h>

#include "link_fakes.h"

namespace zelt::test {
namespace {

using V = std::vector<std::uint8_t>;

// Records every notification in arrival order, so a test can check both which events a transfer
// raised and that nothing else was raised.
struct BackupEvents : LinkObserver {
  std::vector<std::string> events;
  void onParametersReceived() override { events.push_back("paramsReceived"); }
  void onTablesReceived() override { events.push_back("tablesReceived"); }
  void onBackupReceived() override { events.push_back("backupReceived"); }
  void onTablesWritten() override { events.push_back("tablesWritten"); }
};

// Answers every request of a curve read as a controller holding `held` would.
void answerCurveRead(LinkRig& rig, const CalibrationSet& held) {
  const MainTableImage image = held.buildMainTableImage();
  // Each pass answers the last payload sent; 40 passes bound the loop, and the loop ends early
  // once the link sends nothing the read would ask for.
  for (int i = 0; i < 40; ++i) {
    const V last = rig.sentPayloads().back();
    if (last[0] == 48) {
      // Request bytes 1 and 2 give the page, e.g. 3 and 4 give 3*8 + 2 = 26. Pages 0 to 31 come
      // from the image; any later page is answered with 64 zeros.
      const int page = last[1] * 8 + last[2] / 2;
      V reply = {49, last[1], last[2]};
      for (int j = 0; j < 64; ++j) {
        reply.push_back(page < 32 ? image[static_cast<std::size_t>(page * 64 + j)] : 0);
      }
      rig.receiveFrame(reply);
    } else if (last[0] == 112) {
      V reply = {113, last[1]};
      const ShortTable table = held.buildShortTable(last[1]);
      reply.insert(reply.end(), table.begin(), table.end());
      rig.receiveFrame(reply);
    } else {
      // The read is finished, or the link has moved on, so the helper stops without answering.
      return;
    }
  }
}

class BackupRead : public ::testing::Test {
 protected:
  BackupRead() {
    // The observer is added before connecting, so any event the connection raises would show up in
    // the lists compared below.
    rig.link.addObserver(&seen);
    rig.connectAndIdentify();
  }
  LinkRig rig;
  BackupEvents seen;
};

TEST_F(BackupRead, CurvesGoIntoTheBackupAndTheMapStaysAsItWas) {
  // Curve 3 is filled so that a backup read which overwrote the map would show; held leaves it at
  // 0.
  for (int i = 0; i < kPointCount; ++i) rig.calibration.setValue(3, i, 7.5);  // the user's map
  const CalibrationSet map = rig.calibration;
  CalibrationSet held;
  held.setValue(0, 0, 37.5);
  held.setValue(kStartSlot, 2, -3.0);
  held.setValue(kDwellSlot, 15, 12.0);

  rig.link.ReadTable(ReadTarget::Backup);
  EXPECT_TRUE(rig.link.transferRunning());
  answerCurveRead(rig, held);

  EXPECT_TRUE(rig.calibration == map);
  EXPECT_EQ(rig.link.backupCurves().value(0, 0), 37.5);
  EXPECT_EQ(rig.link.backupCurves().value(kStartSlot, 2), -3.0);
  EXPECT_EQ(rig.link.backupCurves().value(kDwellSlot, 15), 12.0);
  EXPECT_EQ(rig.link.backupCurves().value(3, 0), 0.0);
  EXPECT_EQ(seen.events, std::vector<std::string>{"backupReceived"});
  EXPECT_FALSE(rig.link.transferRunning());
  // Progress updates are logged; more than 30 of them show the bar moved page by page before
  // ending at 0.
  EXPECT_EQ(rig.events.progress.back(), 0);  // the progress bar ran and is back at 0
  EXPECT_GT(rig.events.progress.size(), 30u);
}

TEST_F(BackupRead, AReadIntoTheMapAfterABackupReadFillsTheMapAgain) {
  rig.link.ReadTable(ReadTarget::Backup);
  answerCurveRead(rig, CalibrationSet{});
  CalibrationSet held;
  held.setValue(5, 5, 20);
  // No target argument reads into the map, and it must work even though a backup read came first.
  rig.link.ReadTable();
  answerCurveRead(rig, held);
  EXPECT_EQ(rig.calibration.value(5, 5), 20);
  EXPECT_EQ(seen.events, (std::vector<std::string>{"backupReceived", "tablesReceived"}));
}

TEST_F(BackupRead, ParametersGoIntoTheBackupWithoutUnpackOrCurveRead) {
  // 0x11 marks the map's parameters, so any unpacking of the reply into them would show.
  rig.params.fill(0x11);
  rig.link.ReadParams(ReadTarget::Backup);
  EXPECT_TRUE(rig.link.transferRunning());
  V reply = {17};
  for (int i = 0; i < 64; ++i) reply.push_back(static_cast<std::uint8_t>(i));
  // Cleared before the reply so the emptiness check below sees only what the reply triggered.
  rig.port.clearWritten();
  rig.receiveFrame(reply);
  ParamImage untouched;
  untouched.fill(0x11);
  EXPECT_EQ(rig.params, untouched);
  EXPECT_EQ(rig.link.backupParams()[0], 0);
  EXPECT_EQ(rig.link.backupParams()[63], 63);
  EXPECT_EQ(seen.events, std::vector<std::string>{"backupReceived"});
  EXPECT_TRUE(rig.sentPayloads().empty());  // no curve read follows
  EXPECT_FALSE(rig.link.transferRunning());
}

TEST_F(BackupRead, TheEndOfACurveWriteIsAnnouncedOnlyAfterTheLastAcknowledgement) {
  rig.link.WriteTable();
  // 32 page acknowledgements (65) and three table acknowledgements (129) leave the write running
  // with no event; only the fourth 129 completes it.
  for (int p = 0; p < 32; ++p) rig.receiveFrame({65});
  for (int t = 1; t <= 3; ++t) rig.receiveFrame({129});
  EXPECT_TRUE(seen.events.empty());
  EXPECT_TRUE(rig.link.transferRunning());
  rig.receiveFrame({129});
  EXPECT_EQ(seen.events, std::vector<std::string>{"tablesWritten"});
  EXPECT_FALSE(rig.link.transferRunning());
}

}  // namespace
}  // namespace zelt::test
