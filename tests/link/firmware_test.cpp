#include <gtest/gtest.h>

#include <numeric>

#include "link/firmware_image.h"
#include "link_fakes.h"

namespace zelt::test {
namespace {

using V = std::vector<std::uint8_t>;

TEST(FirmwareImage, ChecksumByteAfterEvery64FileBytes) {
  V file(128);
  std::iota(file.begin(), file.end(), 0);  // 0..127
  const V image = buildFirmwareImage(file);
  ASSERT_EQ(image.size(), 130u);
  EXPECT_EQ(image[63], 63);
  EXPECT_EQ(image[64], (0 + 63) * 64 / 2 % 256);     // 2016 mod 256 = 0xE0
  EXPECT_EQ(image[65], 64);
  EXPECT_EQ(image[129], (64 + 127) * 64 / 2 % 256);  // 6112 mod 256 = 0xE0

  EXPECT_EQ(buildFirmwareImage(V(64, 0xFF)), [] {
    V v(64, 0xFF);
    v.push_back(0xC0);
    return v;
  }());
  EXPECT_EQ(buildFirmwareImage(V(70, 1)).size(), 71u);  // a short tail has no checksum
  EXPECT_TRUE(buildFirmwareImage({}).empty());
}

TEST(FirmwareUpdate, IdentifiedControllerIsSentIntoItsBootLoader) {
  LinkRig rig;
  rig.connectAndIdentify();
  rig.link.startFirmwareUpdate(V(128, 1));
  EXPECT_EQ(rig.sentPayloads(), std::vector<V>{(V{0xFE, 0x10, 0x32, 0x54, 0x46})});
  EXPECT_EQ(rig.link.expectedReply(), 1);  // BootEnter waits for no reply
  ASSERT_EQ(rig.events.messages.size(), 1u);
  EXPECT_EQ(rig.events.messages[0], "Внимание! Все настройки после изменения версии прошивки становяться по умолчанию.");
  EXPECT_TRUE(rig.link.bootLoaderMode());
  EXPECT_TRUE(rig.port.isOpen());
  EXPECT_EQ(rig.events.firmwareProgressMax, 2);
}

TEST(FirmwareUpdate, NeverIdentifiedAsksForTheIgnitionInstead) {
  LinkRig rig;
  rig.link.startFirmwareUpdate(V(128, 1));
  EXPECT_TRUE(rig.port.writtenData().empty());
  ASSERT_EQ(rig.events.messages.size(), 2u);
  EXPECT_EQ(rig.events.messages[1], "Выключите зажигание, нажмите 'Oк', затем включите зажигание.");
}

// Boot loader bytes and the manager's bare answers.
TEST(BootLoader, ExchangesFollowTheLoadersRequests) {
  V file(150);
  std::iota(file.begin(), file.end(), 0);
  const V image = buildFirmwareImage(file);  // 152 bytes: blocks at 0 and 65, then 22 bytes at 130
  ASSERT_EQ(image.size(), 152u);
  auto slice = [&](std::size_t from, std::size_t n) { return V(image.begin() + static_cast<std::ptrdiff_t>(from), image.begin() + static_cast<std::ptrdiff_t>(from + n)); };

  struct Case {
    const char* name;
    V loaderBytes;
    std::vector<V> answers;
  };
  const Case cases[] = {
      {"B and four identification bytes get five Q", {'B', 1, 2, 3, 4}, {{'Q'}, {'Q'}, {'Q'}, {'Q'}, {'Q'}}},
      {"identification bytes may look like requests", {'B', 'K', 'F', 'E', 'B', 'K'}, {{'Q'}, {'Q'}, {'Q'}, {'Q'}, {'Q'}, slice(0, 65)}},
      {"K K R sends blocks 0, 1 and the bytes after block 1", {'K', 'K', 'R'}, {slice(0, 65), slice(65, 65), slice(130, 22)}},
      {"R repeats without moving", {'K', 'R', 'R', 'K'}, {slice(0, 65), slice(65, 65), slice(65, 65), slice(65, 65)}},
      {"nothing beyond the image", {'K', 'K', 'K', 'K', 'R'}, {slice(0, 65), slice(65, 65), slice(130, 22)}},
      {"other bytes are ignored", {'x', 0, 'Q'}, {}},
  };
  for (const auto& c : cases) {
    LinkRig rig;
    rig.link.startFirmwareUpdate(file);
    rig.port.clearWritten();
    for (std::uint8_t b : c.loaderBytes) {
      rig.receive({b});
    }
    EXPECT_EQ(rig.port.writes, c.answers) << c.name;
  }
}

TEST(BootLoader, OnlyTheFirstByteOfAChunkCounts) {
  LinkRig rig;
  rig.link.startFirmwareUpdate(V(64, 0));
  rig.port.clearWritten();
  rig.receive({'K', 'K', 'K'});
  EXPECT_EQ(rig.port.writes.size(), 1u);
  EXPECT_EQ(rig.events.firmwareProgress.back(), 1);
}

TEST(BootLoader, ErrorKeepsBootLoaderModeAndFinishReconnects) {
  LinkRig rig;
  rig.connectAndIdentify();
  rig.link.startFirmwareUpdate(V(64, 0));
  rig.events.messages.clear();
  rig.receive({'E'});
  EXPECT_EQ(rig.events.messages, std::vector<std::string>{"Загузка прошивки прервана из за ошибки, попробуйте еще раз."});
  EXPECT_TRUE(rig.link.bootLoaderMode());

  rig.port.clearWritten();
  rig.events.messages.clear();
  rig.receive({'F'});
  EXPECT_FALSE(rig.link.bootLoaderMode());
  EXPECT_EQ(rig.events.messages, std::vector<std::string>{"Загрузка прошивки завершена успешно."});
  // Reconnected: the port is open again and the controller is asked who it is.
  EXPECT_TRUE(rig.port.isOpen());
  EXPECT_EQ(rig.sentPayloads(), (std::vector<V>{V{160, 0, 0}, V{240}, V{240}}));
  rig.receiveFrame(LinkRig::identPayload());
  EXPECT_TRUE(rig.link.identified());
}

TEST(BootLoader, WatchdogInBootLoaderModeSendsTheBareIdentifyByte) {
  LinkRig rig;
  rig.link.startFirmwareUpdate(V(64, 0));
  rig.port.clearWritten();
  rig.link.TimerConnectTimer();
  EXPECT_EQ(rig.port.writtenData(), V{240});
}

TEST(BootLoader, SilenceAfterBlocksWentOutEndsTheUpdateAndTellsTheUser) {
  LinkRig rig;
  rig.connectAndIdentify();
  rig.link.startFirmwareUpdate(V(640, 3));
  rig.receive({'B'});
  for (int i = 0; i < 4; ++i) {
    rig.receive({0x11});
  }
  rig.receive({'K'});
  rig.receive({'K'});
  rig.events.messages.clear();
  rig.port.clearWritten();

  rig.link.TimerConnectTimer();  // the cable is pulled
  EXPECT_FALSE(rig.link.bootLoaderMode());
  EXPECT_EQ(rig.link.firmwarePosition(), 0u);
  EXPECT_EQ(rig.events.messages, std::vector<std::string>{"Загузка прошивки прервана из за ошибки, попробуйте еще раз."});
  // Asked for in a frame, so a controller that comes back is recognised by itself.
  EXPECT_EQ(rig.sentPayloads(), std::vector<V>{V{240}});
  rig.receiveFrame(LinkRig::identPayload());
  EXPECT_TRUE(rig.link.identified());

  // A second reset while disconnected says nothing more.
  rig.events.messages.clear();
  rig.link.TimerConnectTimer();
  EXPECT_TRUE(rig.events.messages.empty());
}

TEST(BootLoader, PortThatCannotReopenIsReported) {
  LinkRig rig;
  rig.port.refuseOpen = true;
  rig.link.startFirmwareUpdate(V(64, 0));
  EXPECT_TRUE(rig.link.bootLoaderMode());
  EXPECT_EQ(rig.events.messages.back(), "Не удается открыть порт /dev/fake.");
}

}  // namespace
}  // namespace zelt::test
