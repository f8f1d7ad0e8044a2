// The read-after-connect latch carries one chain (parameters, then curves) from an accepted
// identification to the end of the curve read. Whatever ends that chain early must clear it,
// or a later "Загрузить параметры" would also read every curve and replace unsaved edits.
#include <gtest/gtest.h>

#include "link_fakes.h"

namespace zelt::test {
namespace {

using V = std::vector<std::uint8_t>;

V paramsReply() {
  V reply = {17};
  reply.resize(65, 0x11);
  return reply;
}

// Connects with the box ticked: the automatic read is on its way, the latch set.
void connectWithAutomaticRead(LinkRig& rig) {
  rig.link.setReadDataAfterConnect(true);
  rig.connectAndIdentify();
  ASSERT_TRUE(rig.link.readAfterConnectLatch());
  ASSERT_EQ(rig.link.expectedReply(), 17);
}

TEST(ReadAfterConnect, EveryWayTheChainEndsEarlyClearsTheLatch) {
  struct Case {
    const char* name;
    void (*cut)(LinkRig&);
  };
  const Case cases[] = {
      {"link loss", [](LinkRig& r) { r.link.TimerConnectTimer(); }},
      {"disconnect", [](LinkRig& r) { r.link.PortOFFClick(); }},
      {"the port vanishes",
       [](LinkRig& r) {
         r.port.setOpen(false);
         r.link.portClosedUnderneath();
       }},
      {"a parameter read from the menu", [](LinkRig& r) { r.link.ReadParams(); }},
      {"a parameter write", [](LinkRig& r) { r.link.WriteParams(); }},
      {"a curve write", [](LinkRig& r) { r.link.WriteTable(); }},
      {"a curve read from the menu", [](LinkRig& r) { r.link.ReadTable(); }},
      {"a service mode", [](LinkRig& r) { r.link.setPuskAngle(true); }},
      {"a firmware update", [](LinkRig& r) { r.link.startFirmwareUpdate(V(64, 1)); }},
      {"reconnecting with the box cleared",
       [](LinkRig& r) {
         r.link.TimerConnectTimer();
         r.link.setReadDataAfterConnect(false);
         r.receiveFrame(LinkRig::identPayload());
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LinkRig rig;
    connectWithAutomaticRead(rig);
    c.cut(rig);
    EXPECT_FALSE(rig.link.readAfterConnectLatch());
  }
}

TEST(ReadAfterConnect, ParameterReadFromTheMenuAfterACutChainReadsTheParametersOnly) {
  LinkRig rig;
  connectWithAutomaticRead(rig);
  rig.link.TimerConnectTimer();  // the line drops during the automatic read
  rig.link.setReadDataAfterConnect(false);
  rig.receiveFrame(LinkRig::identPayload());
  ASSERT_TRUE(rig.link.identified());

  rig.link.ReadParams();
  rig.port.clearWritten();
  rig.receiveFrame(paramsReply());
  EXPECT_EQ(rig.events.events.back(), "paramsReceived");
  EXPECT_TRUE(rig.sentPayloads().empty());  // no page read follows
  EXPECT_EQ(rig.link.expectedReply(), 1);
}

// "Просушка свечей" left ticked through a link loss is cleared at the next identification:
// its ModeSet 0,0 must go before the automatic read, not take the read's reply over.
TEST(ReadAfterConnect, ServiceModesAreSwitchedOffBeforeTheAutomaticRead) {
  LinkRig rig;
  rig.connectAndIdentify();
  rig.link.setHotSpark(true);
  rig.link.setAutoWave(true);
  rig.receiveFrame({161});
  rig.link.TimerConnectTimer();
  ASSERT_TRUE(rig.link.panel().hotSpark.checked);
  rig.link.setReadDataAfterConnect(true);
  rig.port.clearWritten();

  rig.receiveFrame(LinkRig::identPayload());
  EXPECT_EQ(rig.sentPayloads(), (std::vector<V>{V{160, 0, 0}, V{160, 0, 0}, V{16}}));
  EXPECT_EQ(rig.link.expectedReply(), 17);
  rig.receiveFrame({161});  // the acknowledgements arrive first and are only mismatches
  rig.receiveFrame({161});
  rig.port.clearWritten();
  rig.receiveFrame(paramsReply());
  EXPECT_EQ(rig.sentPayloads(), std::vector<V>{(V{48, 0, 0})});  // the curve read follows
}

}  // namespace
}  // namespace zelt::test
