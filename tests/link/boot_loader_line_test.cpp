// In boot-loader mode a byte is the boot loader's only when it stands alone on a quiet line; a
// controller that still runs its program is recognised and gets no firmware.
#include <gtest/gtest.h>

#include <numeric>
#include <random>
#include <string>

#include "link/firmware_image.h"
#include "link_fakes.h"
#include "text/link_texts.h"

namespace zelt::test {
namespace {

using V = std::vector<std::uint8_t>;

// A firmware of 10 blocks whose blocks all differ.
V firmwareFile() {
  V file(640);
  std::iota(file.begin(), file.end(), 0);
  return file;
}

V block(const LinkRig& rig, std::size_t n) {
  const Bytes& image = rig.link.firmwareImage();
  return V(image.begin() + static_cast<std::ptrdiff_t>(n * 65),
           image.begin() + static_cast<std::ptrdiff_t>(n * 65 + 65));
}

// An identified controller put into its boot loader; nothing written yet.
struct BootRig : LinkRig {
  BootRig() {
    connectAndIdentify();
    link.startFirmwareUpdate(firmwareFile());
    port.clearWritten();
    events.messages.clear();
  }
  // "B" and the four identification bytes, each alone on a quiet line.
  void loaderIntroducesItself() {
    for (std::uint8_t b : {std::uint8_t{'B'}, std::uint8_t{0x1E}, std::uint8_t{0x95}, std::uint8_t{0x0F},
                           std::uint8_t{0x01}}) {
      receive({b});
    }
  }
  // Nothing but "Q" went out, and no firmware.
  [[nodiscard]] bool sentNoBlock() const {
    for (const auto& w : port.writes) {
      if (w.size() == 65) return false;
    }
    return true;
  }
  // Stopped: the message, boot-loader mode left, and connecting again (ModeSet, Identify twice).
  void expectStopped(const char* message) {
    EXPECT_EQ(events.messages, std::vector<std::string>{message});
    EXPECT_FALSE(link.bootLoaderMode());
    EXPECT_EQ(link.firmwareStage(), FirmwareStage::Idle);
    EXPECT_TRUE(port.isOpen());
    EXPECT_EQ(sentPayloads(), (std::vector<V>{V{160, 0, 0}, V{240}, V{240}}));
    EXPECT_FALSE(quiet.active);
  }
};

TEST(BootLoaderLine, ALoneByteCountsOnlyAfterTheQuietInterval) {
  BootRig rig;
  rig.port.feedReceived({'B'});
  rig.link.ComPortRxChar(1);
  EXPECT_TRUE(rig.port.writtenData().empty());  // held back
  EXPECT_TRUE(rig.link.bootByteHeld());
  EXPECT_TRUE(rig.quiet.active);
  EXPECT_EQ(rig.quiet.interval, kBootQuietMs);
  rig.link.bootQuietElapsed();
  EXPECT_EQ(rig.port.writtenData(), V{'Q'});
  EXPECT_FALSE(rig.link.bootByteHeld());
}

TEST(BootLoaderLine, BytesThatDoNotStandAloneAreNoRequest) {
  struct Case {
    const char* name;
    bool introduced;       // "B" and the identification already exchanged
    int blocksBefore;      // blocks asked for before the bytes
    std::vector<V> burst;  // chunks arriving within the quiet interval of each other
    const char* stopped;   // the message, or none: the update waits on
  };
  const Case cases[] = {
      {"B followed by a byte while waiting", false, 0, {{'B'}, {0x12}}, nullptr},
      {"B with four more bytes in its chunk while waiting", false, 0, {{'B', 1, 2, 3, 4}}, nullptr},
      {"K with more bytes while waiting", false, 0, {{'K', 'K'}, {'F'}}, nullptr},
      {"an identification byte with another behind it", false, 0, {}, texts::kFirmwareNotInLoader},
      {"K and a byte behind it before any block", true, 0, {{'K'}, {0x01}}, texts::kFirmwareNotInLoader},
      {"K K in one chunk before any block", true, 0, {{'K', 'K'}}, texts::kFirmwareNotInLoader},
      {"F with a byte behind it after blocks", true, 2, {{'F'}, {0x00}}, texts::kFirmwareLoaderLeft},
      {"K with telemetry behind it after blocks", true, 2, {{'K', 0x55}}, texts::kFirmwareLoaderLeft},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BootRig rig;
    std::vector<V> burst = c.burst;
    if (c.introduced) {
      rig.loaderIntroducesItself();
      for (int i = 0; i < c.blocksBefore; ++i) {
        rig.receive({'K'});
      }
    } else if (burst.empty()) {
      rig.receive({'B'});
      burst = {{0x1E}, {0x95}};
    }
    rig.port.clearWritten();
    rig.receiveBurst(burst);
    EXPECT_TRUE(rig.sentNoBlock());
    if (c.stopped == nullptr) {
      EXPECT_TRUE(rig.port.writtenData().empty());
      EXPECT_TRUE(rig.events.messages.empty());
      EXPECT_EQ(rig.link.firmwareStage(), FirmwareStage::WaitingForLoader);
    } else {
      rig.expectStopped(c.stopped);
    }
  }
}

TEST(BootLoaderLine, AFrameHeaderMeansTheControllerRunsItsProgram) {
  struct Case {
    const char* name;
    bool introduced;
    std::vector<V> chunks;  // each followed by a quiet line
  };
  const Case cases[] = {
      {"a telemetry frame while waiting",
       false,
       {{0x55, 0x00, 0xAA, 0x00, 0x05, 0x01, 0x11, 0x22, 0x39, 0x00}}},
      {"a header split over two chunks", false, {{0x42, 0x55, 0x00}, {0xAA, 0x00, 0x05}}},
      {"a header over four lone bytes", false, {{0x55}, {0x00}, {0xAA}, {0x00}}},
      {"a header after the identification", true, {{0x37, 0x55, 0x00, 0xAA, 0x00}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BootRig rig;
    if (c.introduced) {
      rig.loaderIntroducesItself();
    }
    rig.port.clearWritten();
    for (const V& chunk : c.chunks) {
      rig.receive(chunk);
    }
    EXPECT_TRUE(rig.sentNoBlock());
    rig.expectStopped(texts::kFirmwareNotInLoader);
  }
}

TEST(BootLoaderLine, UpToAFramesWorthOfStrayBytesIsLetPassWhileWaiting) {
  {
    SCOPED_TRACE("96 stray bytes, then the boot loader");
    BootRig rig;
    rig.receive(V(96, 0x37), 8);
    EXPECT_TRUE(rig.port.writtenData().empty());
    EXPECT_EQ(rig.link.firmwareStage(), FirmwareStage::WaitingForLoader);
    rig.loaderIntroducesItself();
    rig.receive({'K'});
    EXPECT_EQ(rig.port.writes.back(), block(rig, 0));
  }
  {
    SCOPED_TRACE("97 stray bytes");
    BootRig rig;
    rig.receive(V(97, 0x37), 8);
    EXPECT_TRUE(rig.sentNoBlock());
    rig.expectStopped(texts::kFirmwareNotInLoader);
  }
  {
    SCOPED_TRACE("an error restarts the allowance");
    BootRig rig;
    rig.loaderIntroducesItself();
    rig.receive({'K'});
    rig.receive({'E'});
    rig.receive(V(90, 0x37), 9);
    EXPECT_TRUE(rig.link.bootLoaderMode());
    EXPECT_EQ(rig.link.firmwareStage(), FirmwareStage::LoaderFailed);
  }
}

TEST(BootLoaderLine, AFreshBAlwaysRestartsTheImageAtBlockZero) {
  BootRig rig;
  // A false "K" before the boot loader spoke moves nothing.
  rig.receive({'K'});
  rig.receive({'K'});
  EXPECT_TRUE(rig.port.writtenData().empty());
  rig.loaderIntroducesItself();
  rig.port.clearWritten();
  rig.receive({'K'});
  rig.receive({'K'});
  EXPECT_EQ(rig.port.writes, (std::vector<V>{block(rig, 0), block(rig, 1)}));
  EXPECT_EQ(rig.link.firmwarePosition(), 130u);

  // The boot loader starts again (its own restart): the image goes again from block 0.
  rig.loaderIntroducesItself();
  EXPECT_EQ(rig.link.firmwarePosition(), 0u);
  EXPECT_EQ(rig.events.firmwareProgress.back(), 0);
  rig.port.clearWritten();
  rig.receive({'K'});
  EXPECT_EQ(rig.port.writes, std::vector<V>{block(rig, 0)});
  EXPECT_EQ(rig.events.firmwareProgress.back(), 1);
}

TEST(BootLoaderLine, BytesWaitingWhenTheQuietTickComesMeanTheLineWasNotQuiet) {
  BootRig rig;
  rig.loaderIntroducesItself();
  rig.receive({'K'});
  rig.port.clearWritten();
  rig.port.feedReceived({'K'});
  rig.link.ComPortRxChar(1);
  rig.port.feedReceived({0x01, 0x02});  // not announced yet when the tick comes
  rig.link.bootQuietElapsed();
  EXPECT_TRUE(rig.sentNoBlock());
  rig.expectStopped(texts::kFirmwareLoaderLeft);
}

TEST(BootLoaderLine, CancellingDropsAHeldByte) {
  BootRig rig;
  rig.port.feedReceived({'B'});
  rig.link.ComPortRxChar(1);
  rig.link.cancelFirmwareUpdate();
  EXPECT_FALSE(rig.quiet.active);
  rig.link.bootQuietElapsed();
  EXPECT_TRUE(rig.port.writtenData().empty());
}

// A controller that never entered its boot loader streams telemetry whose bytes spell every
// request letter; the port hands it over in pieces of 1 to 64 bytes, and the line falls quiet
// between frames now and then. Whether BootEnter was sent or the user was asked to cycle the
// ignition, no "Q" and no firmware byte goes out, and the update stops with its message.
TEST(BootLoaderLine, SeededTelemetryInPiecesNeverPassesForTheBootLoader) {
  for (unsigned seed = 1; seed <= 200; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    const bool identified = seed % 2 == 0;

    LinkRig rig;
    if (identified) {
      rig.connectAndIdentify();
    }
    rig.link.startFirmwareUpdate(firmwareFile());
    rig.port.clearWritten();

    // Telemetry frames, each followed by a quiet line or not; then cut into pieces.
    static constexpr std::uint8_t kLetters[] = {'B', 'K', 'R', 'E', 'F', 'Q'};
    V stream;
    std::vector<std::size_t> quietAfter;
    for (int f = 0; f < 20; ++f) {
      V payload = {0x01};
      for (int i = 0; i < 19; ++i) {
        payload.push_back(pick(0, 2) == 0 ? kLetters[pick(0, 5)] : static_cast<std::uint8_t>(pick(0, 0x54)));
      }
      const V frame = frameOf(payload);
      stream.insert(stream.end(), frame.begin(), frame.end());
      if (pick(0, 2) == 0) quietAfter.push_back(stream.size());
    }
    std::size_t pos = 0;
    while (pos < stream.size() && rig.link.bootLoaderMode()) {
      std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(pick(1, 64)), stream.size() - pos);
      // Pieces end where the line falls quiet: an adapter hands over what it has.
      for (std::size_t q : quietAfter) {
        if (q > pos && q < pos + n) n = q - pos;
      }
      rig.port.feedReceived(V(stream.begin() + static_cast<std::ptrdiff_t>(pos),
                              stream.begin() + static_cast<std::ptrdiff_t>(pos + n)));
      rig.link.ComPortRxChar(n);
      pos += n;
      if (std::find(quietAfter.begin(), quietAfter.end(), pos) != quietAfter.end()) {
        rig.passQuietInterval();
      }
      for (const auto& w : rig.port.writes) {
        ASSERT_FALSE(w == V{'Q'}) << "answered a false boot loader after byte " << pos;
        ASSERT_NE(w.size(), 65u) << "sent a block after byte " << pos;
      }
    }
    EXPECT_FALSE(rig.link.bootLoaderMode());
    EXPECT_EQ(rig.events.messages.back(), texts::kFirmwareNotInLoader);
  }
}

}  // namespace
}  // namespace zelt::test
