// Every complete, valid frame of the received byte stream counts, in order, however the port
// hands the bytes over; a send still clears what arrived before it.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "link_fakes.h"

namespace zelt::test {
namespace {

using V = std::vector<std::uint8_t>;

// Telemetry frames written out: length, code 1, data, the sum of length and payload.
const V kT1 = {0x55, 0x00, 0xAA, 0x00, 0x05, 0x01, 0x11, 0x22, 0x39, 0x00};
const V kT2 = {0x55, 0x00, 0xAA, 0x00, 0x05, 0x01, 0x33, 0x44, 0x7D, 0x00};
const V kT3 = {0x55, 0x00, 0xAA, 0x00, 0x04, 0x01, 0x7F, 0x84, 0x00};

V join(std::initializer_list<V> parts) {
  V out;
  for (const V& p : parts) {
    out.insert(out.end(), p.begin(), p.end());
  }
  return out;
}

V slice(const V& v, std::size_t from, std::size_t to) {
  return V(v.begin() + static_cast<std::ptrdiff_t>(from), v.begin() + static_cast<std::ptrdiff_t>(to));
}

struct IdleRig : LinkRig {
  IdleRig() { port.setOpen(true); }  // expected code 1: telemetry is taken
};

TEST(ReceivePath, TakesEveryCompleteFrameInOrderWhateverTheChunks) {
  struct Case {
    const char* name;
    std::vector<V> chunks;
  };
  const Case cases[] = {
      {"two frames in one chunk, then a third", {join({kT1, kT2}), kT3}},
      {"three frames in one chunk", {join({kT1, kT2, kT3})}},
      {"a frame split over two chunks after a whole one",
       {join({kT1, slice(kT2, 0, 4)}), join({slice(kT2, 4, 10), kT3})}},
      {"the split inside the header", {join({kT1, {0x55, 0x00}}), join({slice(kT2, 2, 10), kT3})}},
      {"the split before the last checksum byte", {join({kT1, slice(kT2, 0, 9)}), join({{0x00}, kT3})}},
      {"garbage and a false header between frames",
       {join({{0x37, 0x42}, kT1, {0x55, 0x00, 0xAA, 0x13, 0x55, 0x00, 0xAA, 0x00}, kT2, {0x00, 0xFF}, kT3})}},
      {"a frame with a wrong checksum between two good ones",
       {join({kT1, {0x55, 0x00, 0xAA, 0x00, 0x05, 0x01, 0x11, 0x22, 0x3A, 0x00}, kT2, kT3})}},
      {"one byte per chunk", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    IdleRig rig;
    if (c.chunks.empty()) {
      rig.receive(join({kT1, kT2, kT3}), 1);
    }
    for (const V& chunk : c.chunks) {
      rig.receive(chunk);
    }
    EXPECT_EQ(rig.events.telemetry, (std::vector<V>{{0x11, 0x22}, {0x33, 0x44}, {0x7F}}));
  }
}

TEST(ReceivePath, AFrameBegunBeforeAFullChunkIsStillFound) {
  // 90 bytes of noise and the first 6 bytes of a 27-byte frame, then 96 bytes with the rest of
  // it at their start: the frame reaches back further than the newest 96 bytes.
  V payload = {0x01};
  for (std::uint8_t b = 0x10; b < 0x23; ++b) {
    payload.push_back(b);
  }
  const V big = frameOf(payload);
  ASSERT_EQ(big.size(), 27u);
  IdleRig rig;
  rig.receive(join({V(90, 0x37), slice(big, 0, 6)}));
  V second = slice(big, 6, 27);
  for (int i = 0; i < 7; ++i) {
    second = join({second, kT1});
  }
  second = join({second, V(5, 0x37)});
  ASSERT_EQ(second.size(), 96u);
  rig.receive(second);
  ASSERT_EQ(rig.events.telemetry.size(), 8u);
  EXPECT_EQ(rig.events.telemetry[0], slice(payload, 1, payload.size()));
  EXPECT_EQ(rig.events.telemetry[7], (V{0x11, 0x22}));
}

TEST(ReceivePath, AReplyCountsOnlyIfItArrivedAfterItsCommand) {
  const V params = [] {
    V p = {17};
    for (int i = 0; i < 64; ++i) {
      p.push_back(static_cast<std::uint8_t>(i));
    }
    return p;
  }();
  {
    SCOPED_TRACE("telemetry before the reply in one chunk: the reply is taken");
    IdleRig rig;
    rig.link.ReadParams();
    rig.receive(join({kT1, frameOf(params)}));
    EXPECT_EQ(rig.link.expectedReply(), 1);
    EXPECT_EQ(rig.params[5], 5);
    EXPECT_EQ(rig.link.mismatchCount(), 0);
    EXPECT_TRUE(rig.events.telemetry.empty());  // taken while 17 was expected: not decoded
  }
  {
    SCOPED_TRACE("the reply in the chunk whose identification sent the read: it came before the read");
    LinkRig rig;
    rig.link.setReadDataAfterConnect(true);
    rig.link.PortONClick();
    rig.port.clearWritten();
    rig.receive(join({frameOf(LinkRig::identPayload()), frameOf(params)}));
    EXPECT_TRUE(rig.link.identified());
    EXPECT_EQ(rig.sentPayloads(), std::vector<V>{V{16}});
    EXPECT_EQ(rig.link.expectedReply(), 17);
    EXPECT_EQ(rig.params[5], 0);
    rig.receiveFrame(params);  // sent after the read: taken
    EXPECT_EQ(rig.params[5], 5);
  }
  {
    SCOPED_TRACE("telemetry after an identification that sent nothing is taken");
    LinkRig rig;
    rig.link.PortONClick();
    rig.receive(join({frameOf(LinkRig::identPayload()), kT1, kT2}));
    EXPECT_TRUE(rig.link.identified());
    EXPECT_EQ(rig.events.telemetry.size(), 2u);
  }
}

TEST(ReceivePath, TheRetryAfterFiveOtherRepliesDropsTheRestOfTheChunk) {
  IdleRig rig;
  rig.link.ReadParams();
  rig.port.clearWritten();
  // Seven telemetry frames while 17 is awaited: the fifth makes the link send ParamsRead again;
  // the two after it arrived before that command and are not counted.
  rig.receive(join({kT1, kT1, kT1, kT1, kT1, kT2, kT3}));
  EXPECT_EQ(rig.sentPayloads(), std::vector<V>{V{16}});
  EXPECT_EQ(rig.link.mismatchCount(), 0);
  rig.receive(kT1);
  EXPECT_EQ(rig.link.mismatchCount(), 1);
}

TEST(ReceivePath, ARejectedControllerEndsTheChunk) {
  LinkRig rig;
  rig.link.PortONClick();
  rig.receive(join({frameOf(LinkRig::identPayload("1.7.2.3")), kT1, frameOf(LinkRig::identPayload())}));
  EXPECT_FALSE(rig.port.isOpen());
  EXPECT_FALSE(rig.link.identified());
  EXPECT_EQ(rig.events.idents.size(), 0u);
}

// A seeded stream of telemetry frames, garbage, false headers and damaged frames, chopped into
// chunks of 1 to 64 bytes, with a command sent now and then between chunks. After every chunk
// the link must have decoded exactly the good frames that are complete and were not cut by a
// send, in order. A failing seed is printed and replays the same run.
TEST(ReceivePath, SeededChoppedStreamsLoseNoCompleteFrame) {
  for (unsigned seed = 1; seed <= 300; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    // Bytes that can never start a header, so the generator makes no frame by accident.
    auto filler = [&] {
      std::uint8_t b = 0x55;
      while (b == 0x55) b = static_cast<std::uint8_t>(rng());
      return b;
    };

    V stream;
    struct Good {
      std::size_t first, last;  // offsets in the stream
      V data;
    };
    std::vector<Good> goods;
    for (int f = 0; f < 120; ++f) {
      switch (pick(0, 9)) {
        case 0:  // garbage
          for (int n = pick(1, 20); n > 0; --n) stream.push_back(filler());
          break;
        case 1:  // a false header
          stream.insert(stream.end(), {0x55, 0x00, 0xAA, 0x00});
          break;
        case 2: {  // a damaged frame: wrong checksum or a length too long for the window
          V payload = {0x01, filler(), filler()};
          V frame = frameOf(payload);
          if (pick(0, 1) == 0) {
            frame[frame.size() - 2] ^= 0x01;
          } else {
            frame[4] = static_cast<std::uint8_t>(pick(92, 255));
          }
          stream.insert(stream.end(), frame.begin(), frame.end());
          break;
        }
        default: {
          V payload = {0x01};
          for (int n = pick(0, 40); n > 0; --n) payload.push_back(filler());
          const V frame = frameOf(payload);
          goods.push_back(
              {stream.size(), stream.size() + frame.size() - 1, V(payload.begin() + 1, payload.end())});
          stream.insert(stream.end(), frame.begin(), frame.end());
        }
      }
    }

    IdleRig rig;
    std::vector<V> expected;
    std::size_t lastSendAt = 0;  // stream offset of the first byte after the last send
    std::size_t pos = 0;
    std::size_t next = 0;  // the next good frame to judge
    while (pos < stream.size()) {
      if (pick(0, 15) == 0) {
        ASSERT_FALSE(rig.link.sendHexText("01").has_value());
        lastSendAt = pos;
      }
      const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(pick(1, 64)), stream.size() - pos);
      rig.receive(slice(stream, pos, pos + n));
      pos += n;
      while (next < goods.size() && goods[next].last < pos) {
        if (goods[next].first >= lastSendAt) {
          expected.push_back(goods[next].data);
        }
        ++next;
      }
      ASSERT_EQ(rig.events.telemetry, expected) << "after byte " << pos;
      ASSERT_LE(rig.link.receiveWindow().held().size(), 2 * kReceiveWindowSize);
    }
    EXPECT_GT(expected.size(), 50u);
  }
}

}  // namespace
}  // namespace zelt::test
