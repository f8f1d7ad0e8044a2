/*
 * Drives ControllerLink through LinkRig's fake port, timer and event log to pin down connecting,
 * disconnecting, the identification check, the 900 ms watchdog and the optional read after
 * connect. Each test checks the bytes written to the port, the expected reply code and the panel's
 * enabled flags. Tests that need a connected link call connectAndIdentify first; the rest start
 * from PortONClick or an open port. Requests and replies in these tests pair as code and code plus
 * one: 240 and 241, 16 and 17, 160 and 161.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "link_fakes.h"

namespace zelt::test {
namespace {

using V = std::vector<std::uint8_t>;

TEST(Connect, OpensPurgesAndSendsModeOffThenIdentifyTwice) {
  LinkRig rig;
  rig.link.PortONClick();
  EXPECT_TRUE(rig.port.isOpen());
  // Each frame is 0x55 0x00 0xAA 0x00, a length of payload plus two, the payload, a checksum and
  // 0x00; the checksum is the sum of length and payload, e.g. 0x05 + 0xA0 + 0x00 + 0x00 = 0xA5.
  // The ModeSet {160,0,0} goes once, then Identify {240} twice.
  EXPECT_EQ(rig.port.writtenData(), (V{0x55, 0x00, 0xAA, 0x00, 0x05, 0xA0, 0x00, 0x00, 0xA5, 0x00,  //
                                       0x55, 0x00, 0xAA, 0x00, 0x03, 0xF0, 0xF3, 0x00,              //
                                       0x55, 0x00, 0xAA, 0x00, 0x03, 0xF0, 0xF3, 0x00}));
  // The link now waits for the identification reply 241; any other code counts as a mismatch.
  EXPECT_EQ(rig.link.expectedReply(), 241);
  EXPECT_FALSE(rig.link.panel().portOnEnabled);
  EXPECT_TRUE(rig.link.panel().portOffEnabled);
  EXPECT_EQ(rig.events.events.front(), "connectStarted");
}

TEST(Connect, PortThatCannotOpenAsksForItsSetupAndSendsNothing) {
  LinkRig rig;
  // refuseOpen makes the fake port fail to open, so nothing may be written and the connect button
  // must stay enabled.
  rig.port.refuseOpen = true;
  rig.link.PortONClick();
  EXPECT_TRUE(rig.port.writtenData().empty());
  EXPECT_NE(std::find(rig.events.events.begin(), rig.events.events.end(), "portOpenFailed"),
            rig.events.events.end());
  EXPECT_TRUE(rig.link.panel().portOnEnabled);
}

TEST(Connect, OpensTheGpsPortOnlyWhenGpsInputIsOn) {
  // Both settings run so the GPS port is shown to open only when GPS input is on, and to close on
  // disconnect either way.
  for (bool gpsOn : {false, true}) {
    LinkRig rig;
    FakeSerialPort gps;
    rig.link.setGpsPort(&gps);
    rig.link.setGpsOn(gpsOn);
    rig.link.PortONClick();
    EXPECT_EQ(gps.isOpen(), gpsOn);
    rig.link.PortOFFClick();
    EXPECT_FALSE(gps.isOpen());
  }
}

TEST(Identification, VersionIsComparedUpToItsLastDot) {
  struct Case {
    std::string version;
    bool accepted;
  };
  const Case cases[] = {
      {"1.7.1.25", true}, {"1.7.2.3", false}, {"1.8", true}, {"2.0", false}, {"17", true}, {"", true},
  };
  for (const auto& c : cases) {
    LinkRig rig;
    rig.link.PortONClick();
    rig.receiveFrame(LinkRig::identPayload(c.version));
    EXPECT_EQ(rig.link.identified(), c.accepted) << c.version;
    // A rejected version closes the port, so the connection ends with the message and no further
    // traffic.
    EXPECT_EQ(rig.port.isOpen(), c.accepted) << c.version;
    if (!c.accepted) {
      ASSERT_EQ(rig.events.messages.size(), 1u) << c.version;
      EXPECT_EQ(rig.events.messages[0],
                "Версия прошивки в блоке, не поддерживается текущим менеджером. Версия прошиви в блоке: " +
                    c.version);
    }
  }
}

TEST(Identification, AcceptedControllerGivesTheIdentTextAndChipId) {
  LinkRig rig;
  rig.link.PortONClick();
  rig.receiveFrame(LinkRig::identPayload());
  ASSERT_EQ(rig.events.idents.size(), 1u);
  // The four identifier bytes 0x10 0x32 0x54 0x46 are read low byte first, giving chip id
  // 0x46543210, which is also shown in hex after "ChipID:".
  EXPECT_EQ(rig.events.idents[0], "1.7.1.25ChipID:46543210");
  EXPECT_EQ(rig.link.chipId(), 0x46543210u);
  // 1 is the idle expectation that follows a successful identification when no read is due.
  EXPECT_EQ(rig.link.expectedReply(), 1);
  const auto& e = rig.events.events;
  const auto identified = std::find(e.begin(), e.end(), "identified");
  ASSERT_NE(identified, e.end());
  // "connected" must be the very next event after "identified".
  EXPECT_EQ(*(identified + 1), "connected");
  const auto& panel = rig.link.panel();
  EXPECT_FALSE(panel.portSettingEnabled);
  EXPECT_TRUE(panel.handAngle.enabled && panel.autoWave.enabled && panel.hotSpark.enabled && panel.oscill.enabled);
  EXPECT_TRUE(panel.puskAngle.enabled && panel.testCyl.enabled && panel.testCylNumEnabled);
  EXPECT_TRUE(panel.handAngleValueEnabled);
}

TEST(Identification, EditionOtherThanFourOrFiveIsRejected) {
  struct Case {
    std::uint8_t top;
    bool accepted;
  };
  // Only the top identifier byte varies: 0x46 and 0x56 pass, 0x36 and 0xA0 are refused and close
  // the port.
  for (const auto& c : {Case{0x46, true}, Case{0x56, true}, Case{0x36, false}, Case{0xA0, false}}) {
    LinkRig rig;
    rig.link.PortONClick();
    rig.receiveFrame(LinkRig::identPayload("1.7.1.25", {0x10, 0x32, 0x54, c.top}));
    EXPECT_EQ(rig.link.identified(), c.accepted);
    EXPECT_EQ(rig.port.isOpen(), c.accepted);
    if (c.top == 0x36) {
      ASSERT_EQ(rig.events.messages.size(), 1u);
      EXPECT_EQ(rig.events.messages[0],
                "Данная версия ПО поддерживает блок Zelt версии Tirel. У вас другая версия блока. Прошивка "
                ":1.7.1.25ChipID:36543210");
      // A refused controller leaves the stored chip id at 0.
      EXPECT_EQ(rig.link.chipId(), 0u);
    }
  }
}

TEST(Identification, ReplyWithoutRoomForTheChipIdIsIgnored) {
  // Replies shorter than the code plus four identifier bytes are dropped: no identification, still
  // waiting for 241, port left open.
  for (const V& payload : {V{241}, V{241, 1}, V{241, 1, 2, 3}}) {
    LinkRig rig;
    rig.link.PortONClick();
    rig.receiveFrame(payload);
    EXPECT_FALSE(rig.link.identified());
    EXPECT_EQ(rig.link.expectedReply(), 241);
    EXPECT_TRUE(rig.port.isOpen());
  }
  // Five payload bytes are enough: an empty version and the identifier.
  LinkRig rig;
  rig.link.PortONClick();
  // The minimum: code 241 and the four identifier bytes with no version text before them.
  rig.receiveFrame({241, 0x10, 0x32, 0x54, 0x46});
  EXPECT_TRUE(rig.link.identified());
  EXPECT_EQ(rig.events.idents.at(0), "ChipID:46543210");
}

TEST(Watchdog, SilenceResetsTheInterfaceAndIdentifiesEvery900Ms) {
  LinkRig rig;
  rig.connectAndIdentify();
  EXPECT_TRUE(rig.timer.active);
  // Both test modes are ticked so the reset has to switch each off with its own ModeSet {160,0,0}
  // before identifying.
  rig.link.setHandAngle(true);
  rig.link.setTestCyl(true);
  rig.port.clearWritten();
  rig.events.events.clear();

  rig.link.TimerConnectTimer();  // 900 ms without a byte
  EXPECT_FALSE(rig.link.identified());
  EXPECT_EQ(rig.link.expectedReply(), 241);
  EXPECT_EQ(rig.events.events.front(), "linkLost");
  // The checked test modes are switched off on the way, then the identification goes out.
  EXPECT_EQ(rig.sentPayloads(), (std::vector<V>{V{160, 0, 0}, V{160, 0, 0}, V{240}}));
  const auto& panel = rig.link.panel();
  EXPECT_FALSE(panel.testCyl.checked || panel.testCyl.enabled || panel.testCylNumEnabled);
  EXPECT_FALSE(panel.handAngle.checked || panel.handAngle.enabled || panel.handAngleValueEnabled);
  EXPECT_FALSE(panel.puskAngle.enabled || panel.autoWave.enabled || panel.hotSpark.enabled);
  EXPECT_TRUE(panel.oscill.enabled);
  EXPECT_TRUE(panel.portSettingEnabled);
  EXPECT_TRUE(panel.writeFirmwareEnabled);

  rig.port.clearWritten();
  // Later ticks with the link still silent send only an Identify each, since the test modes are
  // already off.
  rig.link.TimerConnectTimer();
  rig.link.TimerConnectTimer();
  EXPECT_EQ(rig.sentPayloads(), (std::vector<V>{V{240}, V{240}}));

  // The controller comes back: identified again without any user action.
  rig.receiveFrame(LinkRig::identPayload());
  EXPECT_TRUE(rig.link.identified());
  EXPECT_EQ(rig.link.expectedReply(), 1);
}

// A write cut short by a silent line is reported once; a cut read or plain telemetry is not.
TEST(Watchdog, SilenceDuringAWriteTellsTheUserTheControllerMayHoldPartOfIt) {
  const std::string interrupted =
      "Связь с блоком прервалась во время записи. Данные в блоке могли записаться не полностью: "
      "после восстановления связи повторите запись.";
  struct Case {
    const char* name;
    // A plain function pointer fits because every case's lambda captures nothing.
    void (*start)(ControllerLink&);
    bool told;
  };
  const Case cases[] = {
      {"parameter write", [](ControllerLink& l) { l.WriteParams(); }, true},
      {"curve write", [](ControllerLink& l) { l.WriteTable(); }, true},
      {"parameter read", [](ControllerLink& l) { l.ReadParams(); }, false},
      {"curve read", [](ControllerLink& l) { l.ReadTable(); }, false},
      {"telemetry", [](ControllerLink&) {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LinkRig rig;
    rig.connectAndIdentify();
    c.start(rig.link);
    rig.events.messages.clear();
    // Tick during the transfer: the message is expected only if that transfer was a write.
    rig.link.TimerConnectTimer();
    EXPECT_EQ(rig.events.messages, c.told ? std::vector<std::string>{interrupted} : std::vector<std::string>{});
    EXPECT_FALSE(rig.link.identified());
    // A second silent tick must not repeat the message, so the count stays at one or zero.
    rig.link.TimerConnectTimer();
    EXPECT_EQ(rig.events.messages.size(), c.told ? 1u : 0u);
  }
}

// With "read data after connect" ticked, the reconnection after a cut write must not replace
// the map in memory (the one to write again) with the controller's half-written curves; the
// reconnection after that reads as usual.
TEST(Watchdog, AfterACutWriteTheNextReconnectionKeepsTheMapInMemory) {
  LinkRig rig;
  // Off for the first connection so connectAndIdentify starts no read; switched on afterwards for
  // the reconnections under test.
  rig.link.setReadDataAfterConnect(false);
  rig.connectAndIdentify();
  rig.link.setReadDataAfterConnect(true);
  rig.link.WriteTable();
  rig.link.TimerConnectTimer();
  rig.port.clearWritten();
  rig.receiveFrame(LinkRig::identPayload());
  EXPECT_TRUE(rig.link.identified());
  EXPECT_EQ(rig.link.expectedReply(), 1);
  // Nothing sent: the read after connect is skipped once because a write had been cut.
  EXPECT_TRUE(rig.sentPayloads().empty());

  rig.link.TimerConnectTimer();  // lost again, this time with no write on its way
  rig.port.clearWritten();
  rig.receiveFrame(LinkRig::identPayload());
  // The skip held for one reconnection only; this one starts the usual parameter read {16}.
  EXPECT_EQ(rig.sentPayloads(), std::vector<V>{V{16}});  // the parameters are read
}

TEST(Watchdog, RestartsWithEveryReceivedChunkOnlyWhileThePortIsOpen) {
  LinkRig rig;
  rig.link.PortONClick();
  // The watchdog timer starts only with the first received chunk, not when the port opens.
  EXPECT_FALSE(rig.timer.active);  // nothing received yet: nothing to watch
  rig.receive({0x00});
  EXPECT_TRUE(rig.timer.active);
  // A rejected controller closes the port inside the event; the watchdog stays off.
  rig.receiveFrame(LinkRig::identPayload("9.9"));
  EXPECT_FALSE(rig.port.isOpen());
  EXPECT_FALSE(rig.timer.active);
}

TEST(Disconnect, ClosesStopsTheWatchdogAndResetsTheInterface) {
  LinkRig rig;
  rig.connectAndIdentify();
  rig.events.events.clear();
  rig.link.PortOFFClick();
  EXPECT_FALSE(rig.port.isOpen());
  EXPECT_FALSE(rig.timer.active);
  EXPECT_TRUE(rig.link.panel().portOnEnabled);
  EXPECT_FALSE(rig.link.panel().portOffEnabled);
  ASSERT_GE(rig.events.events.size(), 2u);
  EXPECT_EQ(rig.events.events[0], "disconnecting");
  EXPECT_EQ(rig.events.events[1], "linkLost");
  EXPECT_TRUE(rig.port.writtenData().empty());  // the reset's identify goes nowhere
}

TEST(ReadAfterConnect, EveryAcceptedIdentificationReadsParametersThenCurves) {
  LinkRig rig;
  rig.link.setReadDataAfterConnect(true);
  // Two rounds show the read runs on each accepted identification, not just the first after
  // start-up.
  for (int round = 0; round < 2; ++round) {
    rig.link.PortONClick();
    rig.port.clearWritten();
    rig.receiveFrame(LinkRig::identPayload());
    EXPECT_EQ(rig.sentPayloads(), std::vector<V>{V{16}});
    EXPECT_TRUE(rig.link.readAfterConnectLatch());
    V reply = {17};
    // Reply code 17 and 64 parameter bytes, 65 bytes in all.
    reply.resize(65, 0);
    rig.port.clearWritten();
    rig.receiveFrame(reply);
    // Once the parameters arrive, the curve read starts at page 0 and the link waits for 49.
    EXPECT_EQ(rig.sentPayloads(), std::vector<V>{(V{48, 0, 0})});
    EXPECT_EQ(rig.link.expectedReply(), 49);
    rig.link.PortOFFClick();
  }
}

TEST(ReadAfterConnect, BoxClearLeavesTheLinkIdle) {
  LinkRig rig;
  // With the default settings, identification alone leaves nothing written, the link idle and the
  // latch clear.
  rig.connectAndIdentify();
  EXPECT_TRUE(rig.port.writtenData().empty());
  EXPECT_EQ(rig.link.expectedReply(), 1);
  EXPECT_FALSE(rig.link.readAfterConnectLatch());
}

}  // namespace
}  // namespace zelt::test
