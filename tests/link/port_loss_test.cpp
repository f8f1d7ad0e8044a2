// A USB serial adapter that resets while cranking: its port closes underneath the link and
// comes back a moment later under the same name. The link must show the disconnected state,
// open the port again by itself and identify the controller without any user action.
#include <gtest/gtest.h>

#include <algorithm>

#include "link_fakes.h"

namespace zelt::test {
namespace {

using V = std::vector<std::uint8_t>;

const std::vector<V> kConnectCommands = {V{160, 0, 0}, V{240}, V{240}};

TEST(PortLoss, VanishedPortIsReopenedAndTheControllerIdentifiedAgain) {
  // Told by the port, or found closed by the watchdog on its own: the same recovery.
  for (const bool toldByThePort : {true, false}) {
    SCOPED_TRACE(toldByThePort ? "told by the port" : "noticed by the watchdog");
    LinkRig rig;
    rig.connectAndIdentify();
    rig.timer.active = false;  // nothing received since: the watchdog may not be running
    rig.events.events.clear();

    rig.port.setOpen(false);
    rig.port.refuseOpen = true;  // the device node is gone for a while
    if (toldByThePort) {
      rig.link.portClosedUnderneath();
      EXPECT_TRUE(rig.timer.active);
    } else {
      rig.timer.active = true;
    }
    rig.link.TimerConnectTimer();
    rig.link.TimerConnectTimer();
    EXPECT_FALSE(rig.link.identified());
    EXPECT_EQ(std::count(rig.events.events.begin(), rig.events.events.end(), "linkLost"), 1);
    EXPECT_TRUE(rig.events.messages.empty());  // retried quietly, no box every 900 ms
    EXPECT_EQ(std::count(rig.events.events.begin(), rig.events.events.end(), "portOpenFailed"), 0);
    EXPECT_TRUE(rig.link.panel().portOffEnabled);
    EXPECT_FALSE(rig.link.panel().portOnEnabled);
    EXPECT_TRUE(rig.port.writtenData().empty());

    rig.port.refuseOpen = false;  // the adapter is back
    rig.link.TimerConnectTimer();
    ASSERT_TRUE(rig.port.isOpen());
    EXPECT_EQ(rig.sentPayloads(), kConnectCommands);
    rig.receiveFrame(LinkRig::identPayload());
    EXPECT_TRUE(rig.link.identified());
    EXPECT_EQ(rig.events.events.back(), "connected");
  }
}

TEST(PortLoss, DisconnectAlwaysBringsThePanelDownAndStopsRetrying) {
  LinkRig rig;
  rig.connectAndIdentify();
  rig.port.setOpen(false);
  rig.port.refuseOpen = true;
  rig.link.portClosedUnderneath();

  rig.link.PortOFFClick();
  EXPECT_TRUE(rig.link.panel().portOnEnabled);
  EXPECT_FALSE(rig.link.panel().portOffEnabled);
  EXPECT_FALSE(rig.timer.active);
  EXPECT_FALSE(rig.link.connectionWanted());

  // A tick already on its way, or a late report from the port, opens nothing.
  rig.port.refuseOpen = false;
  const int opens = rig.port.opens;
  rig.link.TimerConnectTimer();
  rig.link.portClosedUnderneath();
  EXPECT_EQ(rig.port.opens, opens);
  EXPECT_FALSE(rig.port.isOpen());
}

TEST(PortLoss, PortClosingWithoutAConnectionIsLeftAlone) {
  LinkRig rig;
  rig.link.portClosedUnderneath();  // never connected
  EXPECT_FALSE(rig.timer.active);
  EXPECT_TRUE(rig.events.events.empty());
  EXPECT_EQ(rig.port.opens, 0);
}

TEST(PortLoss, UpdateWaitingForTheBootLoaderKeepsWaitingOnTheReopenedPort) {
  LinkRig rig;
  rig.connectAndIdentify();
  rig.link.startFirmwareUpdate(V(128, 1));
  rig.port.clearWritten();
  rig.port.setOpen(false);
  rig.link.portClosedUnderneath();
  rig.link.TimerConnectTimer();
  EXPECT_TRUE(rig.port.isOpen());
  EXPECT_TRUE(rig.link.bootLoaderMode());
  EXPECT_TRUE(rig.port.writtenData().empty());  // no frames into a boot loader
}

TEST(GpsPort, VanishedReceiverIsReopenedQuietlyWhileConnected) {
  LinkRig rig;
  FakeSerialPort gps;
  rig.link.setGpsPort(&gps);
  rig.link.setGpsOn(true);
  rig.connectAndIdentify();
  ASSERT_TRUE(gps.isOpen());

  gps.setOpen(false);  // its adapter reset; the port closed itself
  gps.refuseOpen = true;
  rig.link.keepGpsOpen();
  EXPECT_FALSE(gps.isOpen());
  EXPECT_TRUE(rig.events.messages.empty());
  gps.refuseOpen = false;
  rig.link.keepGpsOpen();
  EXPECT_TRUE(gps.isOpen());

  rig.link.PortOFFClick();
  EXPECT_FALSE(gps.isOpen());
  rig.link.keepGpsOpen();  // disconnected: the receiver stays closed
  EXPECT_FALSE(gps.isOpen());
}

}  // namespace
}  // namespace zelt::test
