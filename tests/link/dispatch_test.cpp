/*
 * Checks how ControllerLink matches each received frame's first payload byte against the expected
 * reply code. A frame that does not match raises mismatchCount, and every fifth mismatch resends
 * the send buffer and starts the count again. A matching frame clears the count and runs the
 * code's handler, if it has one. Tests open the fake port with setOpen, so no connect traffic gets
 * in the way.
 */
#include <gtest/gtest.h>

#include "link_fakes.h"

namespace zelt::test {
namespace {

using V = std::vector<std::uint8_t>;

// Its first byte 0x01 does not match the 17 a parameter read waits for, so each copy counts as a
// mismatch.
const V kTelemetryPayload = {0x01, 0x11, 0x22};

TEST(Dispatch, EveryFifthUnexpectedReplyResendsTheCurrentCommand) {
  LinkRig rig;
  rig.port.setOpen(true);
  rig.link.ReadParams();
  ASSERT_EQ(rig.sentPayloads(), std::vector<V>{V{16}});
  // Two rounds show the count starts again after a resend: four mismatches send nothing, the fifth
  // resends {16} and leaves the count at 0.
  for (int round = 0; round < 2; ++round) {
    for (int i = 0; i < 4; ++i) {
      rig.receiveFrame(kTelemetryPayload);
    }
    EXPECT_EQ(rig.sentPayloads().size(), static_cast<std::size_t>(1 + round));
    rig.receiveFrame(kTelemetryPayload);
    EXPECT_EQ(rig.sentPayloads().size(), static_cast<std::size_t>(2 + round));
    EXPECT_EQ(rig.sentPayloads().back(), V{16});
    EXPECT_EQ(rig.link.mismatchCount(), 0);
  }
  // A stray frame raises the count to 1; the real 65-byte reply clears it, fills the parameters
  // with 0x07 and makes the link idle (1) again.
  rig.receiveFrame({0x01, 0x02});
  EXPECT_EQ(rig.link.mismatchCount(), 1);
  V reply = {17};
  reply.resize(65, 0x07);
  rig.receiveFrame(reply);
  EXPECT_EQ(rig.link.mismatchCount(), 0);
  EXPECT_EQ(rig.params[0], 0x07);
  EXPECT_EQ(rig.link.expectedReply(), 1);
  EXPECT_TRUE(rig.events.telemetry.empty());  // telemetry is dropped during a transfer
}

TEST(Dispatch, ModeSetAcknowledgementWhileIdentifyingIsOnlyAMismatch) {
  LinkRig rig;
  rig.link.PortONClick();
  rig.port.clearWritten();
  // 161 is counted as a mismatch while the link waits for 241, and it does not trigger any send.
  rig.receiveFrame({161});
  EXPECT_EQ(rig.link.mismatchCount(), 1);
  EXPECT_EQ(rig.link.expectedReply(), 241);
  EXPECT_TRUE(rig.port.writtenData().empty());
}

TEST(Dispatch, IdleStateResendsTheLastCommandEvenLongAfterItsExchange) {
  LinkRig rig;
  rig.port.setOpen(true);
  rig.link.ModeSet(ServiceMode::StartAngle, 0);
  rig.receiveFrame({161});
  EXPECT_EQ(rig.link.expectedReply(), 1);
  rig.port.clearWritten();
  // Five stray frames after the ModeSet exchange resend {160,1,0}, since the send buffer keeps the
  // last command.
  for (int i = 0; i < 5; ++i) {
    rig.receiveFrame({0x33});
  }
  EXPECT_EQ(rig.sentPayloads(), std::vector<V>{(V{160, 1, 0})});
}

TEST(Dispatch, FrameWithoutPayloadIsIgnoredWithoutCounting) {
  LinkRig rig;
  rig.port.setOpen(true);
  // A length of 2 carries no payload, and such a frame is neither handled nor counted.
  rig.receive({0x55, 0x00, 0xAA, 0x00, 0x02, 0x02, 0x00});
  EXPECT_EQ(rig.link.mismatchCount(), 0);
  rig.receive({0x55, 0x00, 0xAA, 0x00, 0x00, 0x00, 0x00});  // length 0 sums to its own checksum
  EXPECT_EQ(rig.link.mismatchCount(), 0);
}

TEST(Dispatch, RepeatIsAMismatchUnlessMadeTheExpectedCode) {
  LinkRig rig;
  rig.port.setOpen(true);
  rig.receiveFrame({255});
  EXPECT_EQ(rig.link.mismatchCount(), 1);

  LinkRig debug;
  debug.port.setOpen(true);
  debug.link.ModeSet(ServiceMode::PlugDrying, 0);
  // "FF" makes 255 the expected code, so each 255 frame matches and resends the send buffer: two
  // frames, two ModeSets.
  debug.link.sendHexText("FF");
  debug.port.clearWritten();
  debug.receiveFrame({255});
  debug.receiveFrame({255});
  // The manual send goes from its own buffer: the send buffer still holds the ModeSet.
  EXPECT_EQ(debug.sentPayloads(), (std::vector<V>{V{160, 5, 0}, V{160, 5, 0}}));
  EXPECT_EQ(debug.link.expectedReply(), 255);
}

TEST(Dispatch, ExpectedCodeWithoutHandlerIsAcknowledgedOnly) {
  LinkRig rig;
  rig.port.setOpen(true);
  rig.link.sendHexText("07");
  rig.receiveFrame({0x01});
  EXPECT_EQ(rig.link.mismatchCount(), 1);
  // Code 7 has no handler: matching it only clears the count and leaves 7 as the expected code.
  rig.receiveFrame({0x07, 0x01});
  EXPECT_EQ(rig.link.mismatchCount(), 0);
  EXPECT_EQ(rig.link.expectedReply(), 7);
}

}  // namespace
}  // namespace zelt::test
