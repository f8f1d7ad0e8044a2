/*
 * Drives ControllerLink through a LinkRig to test the service-mode boxes. While connected, each
 * switch sends a mode command that starts with 160, clearing it sends 160,0,0, and the link then
 * awaits 161. On a closed port only the box changes. The analyzer box reopens the port in a raw
 * stream mode that passes chunks on without framing, and that mode ends in a disconnect, including
 * when the watchdog fires.
 */
#include <gtest/gtest.h>

#include "link_fakes.h"

namespace zelt::test {
namespace {

using V = std::vector<std::uint8_t>;

TEST(ServiceModes, EachBoxSendsItsModeAndClearingSendsModeOff) {
  struct Case {
    const char* name;
    // Member-function pointers let one loop run the same on, repeat and off steps over three
    // setters; the repeated true sends nothing, so exactly two payloads are expected.
    void (ControllerLink::*set)(bool);
    V on;
  };
  const Case cases[] = {
      {"PuskAngle", &ControllerLink::setPuskAngle, {160, 1, 0}},
      {"AutoWave", &ControllerLink::setAutoWave, {160, 4, 0}},
      {"HotSpark", &ControllerLink::setHotSpark, {160, 5, 0}},
  };
  for (const auto& c : cases) {
    LinkRig rig;
    rig.connectAndIdentify();
    (rig.link.*c.set)(true);
    (rig.link.*c.set)(true);  // no change, no command
    (rig.link.*c.set)(false);
    EXPECT_EQ(rig.sentPayloads(), (std::vector<V>{c.on, V{160, 0, 0}})) << c.name;
    EXPECT_EQ(rig.link.expectedReply(), 161) << c.name;
  }
}

TEST(ServiceModes, ForcedAngleSendsHalfDegreesAndFreezesTheValue) {
  LinkRig rig;
  rig.connectAndIdentify();
  // The angle goes out in half degrees: 12.5 × 2 = 25, the third byte of the mode command.
  rig.link.setHandAngleValue(12.5);
  rig.link.setHandAngle(true);
  EXPECT_FALSE(rig.link.panel().handAngleValueEnabled);
  rig.link.setHandAngle(false);
  EXPECT_TRUE(rig.link.panel().handAngleValueEnabled);
  EXPECT_EQ(rig.sentPayloads(), (std::vector<V>{V{160, 2, 25}, V{160, 0, 0}}));
}

TEST(ServiceModes, ModuleTestSendsTheCylinder) {
  LinkRig rig;
  rig.connectAndIdentify();
  rig.link.setTestCylNum(4);
  rig.link.setTestCyl(true);
  EXPECT_FALSE(rig.link.panel().testCylNumEnabled);
  EXPECT_EQ(rig.sentPayloads(), std::vector<V>{(V{160, 3, 4})});
  // The 161 acknowledgement puts the link back to awaiting 1, the telemetry code.
  rig.receiveFrame({161});
  EXPECT_EQ(rig.link.expectedReply(), 1);
}

TEST(ServiceModes, SwitchOnAClosedPortChangesOnlyTheBox) {
  LinkRig rig;
  rig.link.setPuskAngle(true);
  EXPECT_TRUE(rig.link.panel().puskAngle.checked);
  EXPECT_TRUE(rig.port.writtenData().empty());
}

TEST(Analyzer, OnSendsModeSixAndReopensTheStreamOffSendsModeOffAndDisconnects) {
  LinkRig rig;
  rig.connectAndIdentify();
  const int closesBefore = rig.port.closes;
  rig.link.setOscill(true);
  EXPECT_EQ(rig.sentPayloads(), std::vector<V>{(V{160, 6, 1})});
  EXPECT_TRUE(rig.link.analyzerStreamMode());
  EXPECT_TRUE(rig.port.isOpen());
  // One extra close while the port ends up open shows that the stream mode closed and reopened it.
  EXPECT_EQ(rig.port.closes, closesBefore + 1);
  EXPECT_EQ(rig.events.events.back(), "analyzerOn");

  // Every chunk now goes to the analyzer view untouched, frames included.
  const V raw = {0x55, 0x00, 0xAA, 0x00, 0x03, 0x01, 0x04, 0x00, 0x7F};
  // Nine bytes handed over four at a time reach the analyzer as three chunks, the last holding
  // only 0x7F, even though together they form a frame.
  rig.receive(raw, 4);
  ASSERT_EQ(rig.events.analyzer.size(), 3u);
  EXPECT_EQ(rig.events.analyzer[2], (V{0x7F}));
  EXPECT_TRUE(rig.events.telemetry.empty());

  rig.port.clearWritten();
  rig.link.setOscill(false);
  EXPECT_EQ(rig.sentPayloads(), std::vector<V>{(V{160, 0, 0})});
  EXPECT_FALSE(rig.port.isOpen());
  EXPECT_FALSE(rig.link.analyzerStreamMode());
  EXPECT_EQ(rig.events.events.back(), "analyzerOff");
}

TEST(Analyzer, WatchdogDuringTheStreamSwitchesItOffAndDisconnects) {
  LinkRig rig;
  rig.connectAndIdentify();
  rig.link.setOscill(true);
  // A watchdog tick in stream mode unticks the box as well as closing the port.
  rig.link.TimerConnectTimer();
  EXPECT_FALSE(rig.link.panel().oscill.checked);
  EXPECT_FALSE(rig.link.analyzerStreamMode());
  EXPECT_FALSE(rig.port.isOpen());
}

TEST(Analyzer, CheckedBeforeIdentificationStartsTheStreamWhenIdentified) {
  LinkRig rig;
  rig.link.PortONClick();
  rig.link.TimerConnectTimer();  // link lost: the analyzer box is enabled again
  rig.port.clearWritten();
  rig.link.setOscill(true);  // port open: switches the stream on at once
  EXPECT_TRUE(rig.link.analyzerStreamMode());
  EXPECT_EQ(rig.sentPayloads(), std::vector<V>{(V{160, 6, 1})});
}

}  // namespace
}  // namespace zelt::test
