/*
 * Checks the frame format and the receive side of ControllerLink. A frame is 55 00 AA 00, a length
 * byte equal to payload size plus 2, the payload, then a 16-bit sum of the length and payload
 * bytes, low byte first. DataWrite frames and logs outgoing payloads, but writes bare bytes in
 * boot loader mode. ComPortRxChar gathers received chunks until a whole frame with a matching sum
 * appears, then passes telemetry to the observer. sendHexText turns text into one payload and sets
 * the expected reply code.
 */
#include <gtest/gtest.h>

#include "link/frame.h"
#include "link_fakes.h"

namespace zelt::test {
namespace {

using V = std::vector<std::uint8_t>;

// For FF FF the sum is 4 + 255 + 255 = 514 = 0x0202, so both sum bytes are 02. For an empty
// payload the length and the sum are both 2.
TEST(Frame, BuildsHeaderLengthPayloadAndLittleEndianSum) {
  struct Case {
    V payload;
    V frame;
  };
  const Case cases[] = {
      {{0xF0}, {0x55, 0x00, 0xAA, 0x00, 0x03, 0xF0, 0xF3, 0x00}},
      {{0xA0, 0x00, 0x00}, {0x55, 0x00, 0xAA, 0x00, 0x05, 0xA0, 0x00, 0x00, 0xA5, 0x00}},
      {{0xFF, 0xFF}, {0x55, 0x00, 0xAA, 0x00, 0x04, 0xFF, 0xFF, 0x02, 0x02}},
      {{}, {0x55, 0x00, 0xAA, 0x00, 0x02, 0x02, 0x00}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(buildFrame(c.payload), c.frame);
  }
}

// With the port open, the frame goes out in one write. The log gets an empty line, then the sent
// bytes in hex, each followed by a comma. The input is purged at least once.
TEST(DataWrite, IdentifyRequestWritesTheFrameAndLogsTwoLines) {
  LinkRig rig;
  rig.port.setOpen(true);
  const V payload = {0xF0};
  rig.link.DataWrite(payload);
  EXPECT_EQ(rig.port.writtenData(), (V{0x55, 0x00, 0xAA, 0x00, 0x03, 0xF0, 0xF3, 0x00}));
  ASSERT_EQ(rig.events.logLines.size(), 2u);
  EXPECT_EQ(rig.events.logLines[0], "");
  EXPECT_EQ(rig.events.logLines[1], "отпрлено  порт 55,00,AA,00,03,F0,F3,00,");
  EXPECT_GE(rig.port.purges, 1);
}

// A closed port gets neither a write nor a log line.
TEST(DataWrite, ClosedPortSendsAndLogsNothing) {
  LinkRig rig;
  const V payload = {0xF0};
  rig.link.DataWrite(payload);
  EXPECT_TRUE(rig.port.writtenData().empty());
  EXPECT_TRUE(rig.events.logLines.empty());
}

// A link in the idle connected state without going through identification: expected code 1.
struct IdleRig : LinkRig {
  IdleRig() { port.setOpen(true); }
};

// Length 5 plus payload 01 11 22 sums to 0x39. The observer receives the payload without its first
// byte: 11 22. The header is found after noise, at any chunk size, twice in a row, and after a
// cut-off header.
TEST(FrameAssembly, FindsTelemetryFramesWhateverTheDelivery) {
  const V telemetry = {0x55, 0x00, 0xAA, 0x00, 0x05, 0x01, 0x11, 0x22, 0x39, 0x00};
  struct Case {
    const char* name;
    V bytes;
    std::size_t chunk;
    std::size_t frames;
  };
  V noisy(20, 0x37);
  noisy.insert(noisy.end(), telemetry.begin(), telemetry.end());
  V twoFrames = telemetry;
  twoFrames.insert(twoFrames.end(), telemetry.begin(), telemetry.end());
  V falseHeader = {0x55, 0x00, 0xAA, 0x00, 0x55, 0x00, 0xAA};
  falseHeader.insert(falseHeader.end(), telemetry.begin(), telemetry.end());
  const Case cases[] = {
      {"whole", telemetry, 96, 1},
      {"one byte per event", telemetry, 1, 1},
      {"three bytes per event", telemetry, 3, 1},
      {"after 20 bytes of noise", noisy, 96, 1},
      {"two frames in one chunk give both", twoFrames, 96, 2},
      {"two frames in two chunks", twoFrames, 10, 2},
      {"false header before the frame", falseHeader, 96, 1},
  };
  for (const auto& c : cases) {
    IdleRig rig;
    // receive delivers each chunk of c.chunk bytes as its own received-bytes event.
    rig.receive(c.bytes, c.chunk);
    EXPECT_EQ(rig.events.telemetry.size(), c.frames) << c.name;
    if (!rig.events.telemetry.empty()) {
      EXPECT_EQ(rig.events.telemetry[0], (V{0x11, 0x22})) << c.name;
    }
  }
}

TEST(FrameAssembly, FrameIsAcceptedOnlyWhenItsLastChecksumByteArrives) {
  IdleRig rig;
  const V frame = {0x55, 0x00, 0xAA, 0x00, 0x05, 0x01, 0x11, 0x22, 0x39, 0x00};
  rig.receive(V(frame.begin(), frame.end() - 1), 1);
  EXPECT_TRUE(rig.events.telemetry.empty());
  rig.receive(V{0x00});
  EXPECT_EQ(rig.events.telemetry.size(), 1u);
}

// The first frame carries 3A where its sum is 0x39, so it is dropped. The second has 0x23, and 5 +
// 1 + 0x11 + 0x23 = 0x3A, so it is accepted.
TEST(FrameAssembly, WrongChecksumIsSkippedAndALaterGoodFrameIsTaken) {
  IdleRig rig;
  rig.receive({0x55, 0x00, 0xAA, 0x00, 0x05, 0x01, 0x11, 0x22, 0x3A, 0x00});
  EXPECT_TRUE(rig.events.telemetry.empty());
  rig.receive({0x55, 0x00, 0xAA, 0x00, 0x05, 0x01, 0x11, 0x23, 0x3A, 0x00});
  ASSERT_EQ(rig.events.telemetry.size(), 1u);
  EXPECT_EQ(rig.events.telemetry[0], (V{0x11, 0x23}));
}

// The six bytes held before the sends and the four arriving after them never join into a frame,
// because a send drops the partial reply.
TEST(FrameAssembly, ASendDiscardsAHalfReceivedReply) {
  IdleRig rig;
  const V frame = {0x55, 0x00, 0xAA, 0x00, 0x05, 0x01, 0x11, 0x22, 0x39, 0x00};
  rig.receive(V(frame.begin(), frame.begin() + 6));
  rig.link.ReadParams();  // a command goes out; expected code 17 now
  rig.link.sendHexText("01");  // back to expecting telemetry, another send
  rig.receive(V(frame.begin() + 6, frame.end()));
  EXPECT_TRUE(rig.events.telemetry.empty());
}

TEST(FrameAssembly, LengthThatDoesNotFitTheWindowIsSkipped) {
  IdleRig rig;
  // Length 0xFF would reach far beyond the window: never read, never accepted.
  V bytes = {0x55, 0x00, 0xAA, 0x00, 0xFF, 0x01};
  bytes.resize(90, 0);
  rig.receive(bytes);
  EXPECT_TRUE(rig.events.telemetry.empty());
  // Length 91 at position 0 is the largest that is skipped; anything later still works.
  rig.receive({0x55, 0x00, 0xAA, 0x00, 0x05, 0x01, 0x11, 0x22, 0x39, 0x00});
  EXPECT_EQ(rig.events.telemetry.size(), 1u);
}

// Of 200 waiting bytes one event reads 96, leaving 104, and it starts the timer at 900 ms.
TEST(ComPortRxChar, ReadsAtMost96BytesPerEvent) {
  IdleRig rig;
  rig.port.feedReceived(V(200, 0x33));
  rig.link.ComPortRxChar(200);
  EXPECT_EQ(rig.port.bytesWaiting(), 104u);
  EXPECT_TRUE(rig.timer.active);
  EXPECT_EQ(rig.timer.interval, 900);
}

// The test passes if no case crashes or trips an assertion; the telemetry produced is not checked.
TEST(ComPortRxChar, MalformedInputOfAnyShapeNeverCrashes) {
  // Every length byte after a valid header, followed by a few bytes, in every chunking.
  for (int length = 0; length < 256; ++length) {
    for (std::size_t chunk : {1u, 7u, 96u}) {
      IdleRig rig;
      V bytes = {0x55, 0x00, 0xAA, 0x00, static_cast<std::uint8_t>(length), 0x01, 0x02, 0x03};
      bytes.resize(120, static_cast<std::uint8_t>(length));
      rig.receive(bytes, chunk);
    }
  }
  SUCCEED();
}

// In boot loader mode the block is written exactly as given, with no header or sum and no log
// line.
TEST(BootLoaderMode, DataWriteSendsBareBytesWithoutLogging) {
  LinkRig rig;
  rig.link.startFirmwareUpdate(V(64, 0x01));  // enters boot-loader mode and opens the port
  rig.port.clearWritten();
  rig.events.logLines.clear();
  const V block(65, 0xAB);
  rig.link.DataWrite(block);
  EXPECT_EQ(rig.port.writtenData(), block);
  EXPECT_TRUE(rig.events.logLines.empty());
}

// Each pair of hex characters becomes one payload byte, all sent in one frame. The expected reply
// code becomes the first byte.
TEST(ManualSend, SendsWholePairsAndExpectsTheFirstByte) {
  struct Case {
    std::string text;
    V payload;
    int expected;
  };
  const Case cases[] = {
      {"F0", {0xF0}, 0xF0},
      {"100203", {0x10, 0x02, 0x03}, 0x10},
      {"ff0", {0xFF}, 0xFF},  // a trailing single character is converted but not sent
  };
  for (const auto& c : cases) {
    IdleRig rig;
    EXPECT_FALSE(rig.link.sendHexText(c.text).has_value());
    EXPECT_EQ(rig.sentPayloads(), std::vector<V>{c.payload}) << c.text;
    EXPECT_EQ(rig.link.expectedReply(), c.expected) << c.text;
  }
}

// The bad pair is reported with a 0x prefix. Nothing is sent, and the expected reply stays at the
// 1 IdleRig starts with.
TEST(ManualSend, NonHexPairIsAnErrorAndNothingIsSent) {
  IdleRig rig;
  const auto error = rig.link.sendHexText("10G1");
  ASSERT_TRUE(error.has_value());
  EXPECT_EQ(*error, "'0xG1' не является допустимым целым числом.");
  EXPECT_TRUE(rig.port.writtenData().empty());
  EXPECT_EQ(rig.link.expectedReply(), 1);
}

// A closed port gives no error text and no bytes.
TEST(ManualSend, ClosedPortSendsNothing) {
  LinkRig rig;
  EXPECT_FALSE(rig.link.sendHexText("F0").has_value());
  EXPECT_TRUE(rig.port.writtenData().empty());
}

}  // namespace
}  // namespace zelt::test
