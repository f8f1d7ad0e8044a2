/*
 * Checks how a firmware file becomes the image sent to the boot loader, which file sizes are
 * accepted, and how ControllerLink runs an update over the fakes in link_fakes.h. An update starts
 * with a framed boot-enter request when the chip identifier is known, and with a prompt to the
 * user when it is not. The link then waits for a lone "B" from the loader, answers it and the four
 * identification bytes after it with "Q", and serves "K" and "R" requests with 65-byte slices of
 * the image. The tests also cover errors, watchdog silence, cancelling and ports that refuse to
 * open.
 */
#include <gtest/gtest.h>

#include <numeric>
#include <optional>

#include "link/firmware_image.h"
#include "link_fakes.h"
#include "text/link_texts.h"

namespace zelt::test {
namespace {

using V = std::vector<std::uint8_t>;

// The image puts one byte after each complete 64-byte run of the file: the sum of that run modulo
// 256. A 128-byte file therefore grows to 130 bytes.
TEST(FirmwareImage, ChecksumByteAfterEvery64FileBytes) {
  V file(128);
  std::iota(file.begin(), file.end(), 0);  // 0..127
  const V image = buildFirmwareImage(file);
  ASSERT_EQ(image.size(), 130u);
  EXPECT_EQ(image[63], 63);
  EXPECT_EQ(image[64], (0 + 63) * 64 / 2 % 256);     // 2016 mod 256 = 0xE0
  // Index 65 holds file byte 64, shifted up by the one checksum byte before it.
  EXPECT_EQ(image[65], 64);
  EXPECT_EQ(image[129], (64 + 127) * 64 / 2 % 256);  // 6112 mod 256 = 0xE0

  // Sixty-four bytes of 0xFF sum to 16320, which leaves 192 (0xC0) modulo 256; this is appended as
  // the only checksum.
  EXPECT_EQ(buildFirmwareImage(V(64, 0xFF)), [] {
    V v(64, 0xFF);
    v.push_back(0xC0);
    return v;
  }());
  // Seventy bytes are one full run with its checksum plus six bare bytes: 64 + 1 + 6 = 71.
  EXPECT_EQ(buildFirmwareImage(V(70, 1)).size(), 71u);  // a short tail has no checksum
  EXPECT_TRUE(buildFirmwareImage({}).empty());
}

// firmwareFileProblem returns no text for an acceptable size and otherwise the message to show,
// naming the file. In these cases, multiples of 64 from 64 up to 4 MiB pass.
TEST(FirmwareFile, OnlyWholeBlocksOfSixtyFourBytesCanBeFirmware) {
  struct Case {
    std::size_t size;
    std::optional<std::string> problem;
  };
  const Case cases[] = {
      {0, "Файл прошивки пуст: fw.zbf"},
      {1,
       "Файл fw.zbf не может быть прошивкой: его длина, 1 байт, не кратна 64, а прошивка уходит в блок "
       "частями по 64 байта с контрольной суммой."},
      {3000,
       "Файл fw.zbf не может быть прошивкой: его длина, 3000 байт, не кратна 64, а прошивка уходит в блок "
       "частями по 64 байта с контрольной суммой."},
      {64 * 6 + 17,
       "Файл fw.zbf не может быть прошивкой: его длина, 401 байт, не кратна 64, а прошивка уходит в "
       "блок частями по 64 байта с контрольной суммой."},
      {64, std::nullopt},
      {32768, std::nullopt},
      {4 * 1024 * 1024, std::nullopt},
      {4 * 1024 * 1024 + 64, "Файл слишком велик для файла прошивки: fw.zbf"},
  };
  for (const Case& c : cases) {
    // The size is streamed into the failure output so a mismatch shows which case failed.
    EXPECT_EQ(firmwareFileProblem("fw.zbf", c.size), c.problem) << c.size;
  }
}

// For a controller already identified, starting the update sends one frame and then waits for the
// loader, not for a framed reply.
TEST(FirmwareUpdate, IdentifiedControllerIsSentIntoItsBootLoader) {
  LinkRig rig;
  rig.connectAndIdentify();
  rig.link.startFirmwareUpdate(V(128, 1));
  // The payload is 0xFE followed by the four chip identifier bytes that identPayload put in the
  // identification reply.
  EXPECT_EQ(rig.sentPayloads(), std::vector<V>{(V{0xFE, 0x10, 0x32, 0x54, 0x46})});
  EXPECT_EQ(rig.link.expectedReply(), 1);  // BootEnter waits for no reply
  EXPECT_TRUE(rig.events.messages.empty());  // the window warned before the update started
  EXPECT_TRUE(rig.link.bootLoaderMode());
  EXPECT_EQ(rig.link.firmwareStage(), FirmwareStage::WaitingForLoader);
  EXPECT_TRUE(rig.port.isOpen());
  // A 128-byte file holds two 64-byte blocks, and the progress maximum is 2.
  EXPECT_EQ(rig.events.firmwareProgressMax, 2);
}

// Without an identification there is no chip identifier to send, so nothing is written and the
// user is asked to cycle the ignition; the port is opened all the same.
TEST(FirmwareUpdate, NeverIdentifiedAsksForTheIgnitionInstead) {
  LinkRig rig;
  rig.link.startFirmwareUpdate(V(128, 1));
  EXPECT_TRUE(rig.port.writtenData().empty());
  EXPECT_EQ(rig.events.messages,
            std::vector<std::string>{"Выключите зажигание, нажмите 'Oк', затем включите зажигание."});
  EXPECT_TRUE(rig.port.isOpen());
}

// The boot loader's "B" and its four identification bytes, each answered with "Q".
void bootLoaderSpeaks(LinkRig& rig) {
  // Each byte arrives as its own one-byte chunk. A chunk of several bytes would not count as the
  // handshake.
  rig.receive({'B'});
  for (std::uint8_t b : {0x11, 0x22, 0x33, 0x44}) {
    rig.receive({b});
  }
  // The "Q" answers are cleared so later checks see only what the requests themselves caused.
  rig.port.clearWritten();
}

// Boot loader bytes and the manager's bare answers.
TEST(BootLoader, ExchangesFollowTheLoadersRequests) {
  // 150 bytes give two full runs with their checksums, 130 bytes, plus 22 bare bytes: 152 in all.
  V file(150);
  std::iota(file.begin(), file.end(), 0);
  const V image = buildFirmwareImage(file);  // 152 bytes: blocks at 0 and 65, then 22 bytes at 130
  ASSERT_EQ(image.size(), 152u);
  // slice copies n image bytes from offset from: the exact bytes one request should make the link
  // write.
  auto slice = [&](std::size_t from, std::size_t n) { return V(image.begin() + static_cast<std::ptrdiff_t>(from), image.begin() + static_cast<std::ptrdiff_t>(from + n)); };

  struct Case {
    const char* name;
    bool spoken;  // "B" and the identification already exchanged
    V loaderBytes;
    std::vector<V> answers;
  };
  // K writes the block at the current position and moves past it. R writes that block without
  // moving. Neither writes anything once the position reaches the end of the image. For example, K
  // R R K writes bytes 0..64 once, then bytes 65..129 three times, because only the first and last
  // K advance.
  const Case cases[] = {
      {"B and four identification bytes get five Q", false, {'B', 1, 2, 3, 4}, {{'Q'}, {'Q'}, {'Q'}, {'Q'}, {'Q'}}},
      {"identification bytes may look like requests", false, {'B', 'K', 'F', 'E', 'B', 'K'}, {{'Q'}, {'Q'}, {'Q'}, {'Q'}, {'Q'}, slice(0, 65)}},
      {"requests before B are not requests", false, {'K', 'R', 'E', 'F', 'K'}, {}},
      {"K K R sends blocks 0, 1 and the bytes after block 1", true, {'K', 'K', 'R'}, {slice(0, 65), slice(65, 65), slice(130, 22)}},
      {"R repeats without moving", true, {'K', 'R', 'R', 'K'}, {slice(0, 65), slice(65, 65), slice(65, 65), slice(65, 65)}},
      {"nothing beyond the image", true, {'K', 'K', 'K', 'K', 'R'}, {slice(0, 65), slice(65, 65), slice(130, 22)}},
      {"other bytes are ignored", true, {'x', 0, 'Q'}, {}},
  };
  // Each case uses a fresh rig that was never identified, so the update waits for the loader
  // without a boot-enter frame, and the clear drops anything written on the way.
  for (const auto& c : cases) {
    LinkRig rig;
    rig.link.startFirmwareUpdate(file);
    rig.port.clearWritten();
    if (c.spoken) {
      bootLoaderSpeaks(rig);
    }
    for (std::uint8_t b : c.loaderBytes) {
      rig.receive({b});
    }
    // writes keeps one entry per write call, so this compares how the answers were split as well
    // as their bytes.
    EXPECT_EQ(rig.port.writes, c.answers) << c.name;
  }
}

// Three K in one received chunk are not three requests. No further whole block goes out, boot
// loader mode ends, and the last message is kFirmwareLoaderLeft.
TEST(BootLoader, SeveralBytesInOneChunkAreNoRequestAndEndTheUpdate) {
  LinkRig rig;
  rig.link.startFirmwareUpdate(V(640, 0));
  bootLoaderSpeaks(rig);
  rig.receive({'K'});
  rig.port.clearWritten();
  rig.receive({'K', 'K', 'K'});
  // A write is allowed here only if it is not a whole 65-byte block.
  EXPECT_TRUE(rig.port.writes.empty() || rig.port.writes[0].size() != 65u);
  EXPECT_FALSE(rig.link.bootLoaderMode());
  EXPECT_EQ(rig.events.messages.back(), texts::kFirmwareLoaderLeft);
}

// An E from the loader reports the failure but keeps boot loader mode. After the loader has spoken
// again, F ends the update with the success message and the link reconnects.
TEST(BootLoader, ErrorKeepsBootLoaderModeAndFinishReconnects) {
  LinkRig rig;
  rig.connectAndIdentify();
  rig.link.startFirmwareUpdate(V(64, 0));
  bootLoaderSpeaks(rig);
  rig.events.messages.clear();
  rig.receive({'E'});
  EXPECT_EQ(rig.events.messages, std::vector<std::string>{"Загузка прошивки прервана из за ошибки, попробуйте еще раз."});
  EXPECT_TRUE(rig.link.bootLoaderMode());
  rig.receive({'F'});  // nothing counts until the boot loader starts again
  EXPECT_TRUE(rig.link.bootLoaderMode());

  bootLoaderSpeaks(rig);
  rig.events.messages.clear();
  rig.receive({'F'});
  EXPECT_FALSE(rig.link.bootLoaderMode());
  EXPECT_EQ(rig.events.messages, std::vector<std::string>{"Загрузка прошивки завершена успешно."});
  // Reconnected: the port is open again and the controller is asked who it is.
  EXPECT_TRUE(rig.port.isOpen());
  // After F the link sends three frames: payload 160 0 0, then 240 twice. An identification reply
  // then marks the controller identified again.
  EXPECT_EQ(rig.sentPayloads(), (std::vector<V>{V{160, 0, 0}, V{240}, V{240}}));
  rig.receiveFrame(LinkRig::identPayload());
  EXPECT_TRUE(rig.link.identified());
}

// In boot loader mode the watchdog tick writes the identify byte 240 bare, with no header, length
// or checksum.
TEST(BootLoader, WatchdogInBootLoaderModeSendsTheBareIdentifyByte) {
  LinkRig rig;
  rig.link.startFirmwareUpdate(V(64, 0));
  rig.port.clearWritten();
  rig.link.TimerConnectTimer();
  EXPECT_EQ(rig.port.writtenData(), V{240});
}

// Two blocks have gone out when the timer fires. The update ends, the position goes back to 0, the
// error is shown once, and 240 is then sent inside a frame.
TEST(BootLoader, SilenceAfterBlocksWentOutEndsTheUpdateAndTellsTheUser) {
  LinkRig rig;
  rig.connectAndIdentify();
  rig.link.startFirmwareUpdate(V(640, 3));
  rig.receive({'B'});
  // Four bytes of 0x11 stand for the identification that follows B.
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
  // The link is already out of boot loader mode here, so this tick adds no message.
  rig.link.TimerConnectTimer();
  EXPECT_TRUE(rig.events.messages.empty());
}

// PortONClick opened the port without an identification. With reopening refused, the link stays in
// boot loader mode, and the last message names the port as name() reports it.
TEST(BootLoader, PortThatCannotReopenIsReported) {
  LinkRig rig;
  rig.link.PortONClick();
  rig.port.refuseOpen = true;
  rig.link.startFirmwareUpdate(V(64, 0));
  EXPECT_TRUE(rig.link.bootLoaderMode());
  EXPECT_EQ(rig.events.messages.back(), "Не удается открыть порт /dev/fake.");
}

TEST(FirmwareUpdate, ClosedPortIsOpenedFirstAndNothingBeforeTheBootLoaderCounts) {
  LinkRig rig;
  rig.connectAndIdentify();
  rig.link.PortOFFClick();  // the chip identifier survives
  rig.port.clearWritten();

  rig.link.startFirmwareUpdate(V(640, 3));
  ASSERT_TRUE(rig.port.isOpen());
  // The chip identifier survived PortOFFClick, so the boot-enter frame still carries 10 32 54 46.
  EXPECT_EQ(rig.sentPayloads(), std::vector<V>{(V{0xFE, 0x10, 0x32, 0x54, 0x46})});
  EXPECT_TRUE(rig.link.panel().portOffEnabled);  // "Отключиться" cancels the wait
  rig.port.clearWritten();

  // Before the boot loader's "B" nothing is a request: the rest of a frame the controller was
  // sending, or bytes while it restarts.
  for (const V& chunk : {V{'K', 1, 2}, V{'E'}, V{'F'}, V{'R'}, V{'B', 1, 2, 3}}) {
    rig.receive(chunk);
  }
  EXPECT_TRUE(rig.port.writtenData().empty());
  EXPECT_TRUE(rig.events.messages.empty());
  EXPECT_EQ(rig.link.firmwareStage(), FirmwareStage::WaitingForLoader);

  // A B alone in its chunk is answered with Q straight away.
  rig.receive({'B'});
  EXPECT_EQ(rig.port.writes, std::vector<V>{V{'Q'}});
  for (std::uint8_t b : {1, 2, 3, 4}) {
    rig.receive({b});
  }
  // The fourth identification byte after B moves the stage to Sending, so the next K is a request.
  EXPECT_EQ(rig.link.firmwareStage(), FirmwareStage::Sending);
  rig.port.clearWritten();
  rig.receive({'K'});
  ASSERT_EQ(rig.port.writes.size(), 1u);
  EXPECT_EQ(rig.port.writes[0].size(), 65u);
}

// With a closed port that refuses to open, the update never enters boot loader mode. It shows the
// failure once and writes nothing.
TEST(FirmwareUpdate, ClosedPortThatCannotOpenEndsTheUpdateBeforeAnythingHappens) {
  LinkRig rig;
  rig.port.refuseOpen = true;
  rig.link.startFirmwareUpdate(V(64, 0));
  EXPECT_FALSE(rig.link.bootLoaderMode());
  EXPECT_EQ(rig.events.messages, std::vector<std::string>{"Не удается открыть порт /dev/fake."});
  EXPECT_TRUE(rig.port.writtenData().empty());
}

// After E the stage is LoaderFailed and the position is kept until the loader starts again.
TEST(BootLoader, ErrorIsReportedOnceAndTheUpdateWaitsForANewB) {
  LinkRig rig;
  rig.connectAndIdentify();
  V file(640);
  std::iota(file.begin(), file.end(), 0);
  rig.link.startFirmwareUpdate(file);
  bootLoaderSpeaks(rig);
  rig.receive({'K'});
  rig.receive({'K'});
  rig.events.messages.clear();
  rig.receive({'E'});
  EXPECT_EQ(rig.link.firmwareStage(), FirmwareStage::LoaderFailed);

  // The boot loader takes its time to start again: the watchdog's silence handling neither
  // ends the update nor tells the user a second time.
  rig.link.TimerConnectTimer();
  rig.link.TimerConnectTimer();
  EXPECT_EQ(rig.events.messages, std::vector<std::string>{"Загузка прошивки прервана из за ошибки, попробуйте еще раз."});
  EXPECT_TRUE(rig.link.bootLoaderMode());
  // Two 65-byte blocks had gone out, and neither timer tick reset the position from 130.
  EXPECT_EQ(rig.link.firmwarePosition(), 130u);

  rig.port.clearWritten();
  rig.receive({'K'});  // not yet
  EXPECT_TRUE(rig.port.writtenData().empty());
  // The boot loader that started again takes the image from its beginning.
  bootLoaderSpeaks(rig);
  // A new B and identification reset the position to 0, so the R that follows writes the first 65
  // image bytes.
  EXPECT_EQ(rig.link.firmwarePosition(), 0u);
  rig.receive({'R'});
  ASSERT_EQ(rig.port.writes.size(), 1u);
  EXPECT_EQ(rig.port.writes[0], V(rig.link.firmwareImage().begin(), rig.link.firmwareImage().begin() + 65));
}

// Starting again from LoaderFailed writes no boot-enter frame and does not close the port. It only
// resets the position and returns to WaitingForLoader.
TEST(FirmwareUpdate, StartingAgainAfterAnErrorWaitsForTheBootLoaderWithoutBootEnter) {
  LinkRig rig;
  rig.connectAndIdentify();
  rig.link.startFirmwareUpdate(V(640, 3));
  bootLoaderSpeaks(rig);
  rig.receive({'K'});
  rig.receive({'E'});
  rig.port.clearWritten();
  // The close count is taken here so any close made by the restart would show.
  const int closes = rig.port.closes;

  rig.link.startFirmwareUpdate(V(640, 3));
  EXPECT_TRUE(rig.port.writtenData().empty());
  EXPECT_EQ(rig.port.closes, closes);
  EXPECT_EQ(rig.link.firmwarePosition(), 0u);
  EXPECT_EQ(rig.link.firmwareStage(), FirmwareStage::WaitingForLoader);
}

// Cancelling and PortOFFClick while waiting for the loader must leave the same state. That state
// is Idle, with the port closed, the timer stopped and the connect button enabled, and with no
// message or byte.
TEST(FirmwareUpdate, CancelOrDisconnectWhileWaitingEndsTheUpdateQuietly) {
  for (const bool cancel : {true, false}) {
    SCOPED_TRACE(cancel ? "cancel" : "disconnect");
    LinkRig rig;
    rig.connectAndIdentify();
    rig.link.startFirmwareUpdate(V(640, 3));
    rig.events.messages.clear();
    rig.port.clearWritten();
    if (cancel) {
      rig.link.cancelFirmwareUpdate();
    } else {
      rig.link.PortOFFClick();
    }
    EXPECT_FALSE(rig.link.bootLoaderMode());
    EXPECT_EQ(rig.link.firmwareStage(), FirmwareStage::Idle);
    EXPECT_FALSE(rig.port.isOpen());
    EXPECT_FALSE(rig.timer.active);
    EXPECT_TRUE(rig.link.panel().portOnEnabled);
    EXPECT_TRUE(rig.events.messages.empty());
    EXPECT_TRUE(rig.port.writtenData().empty());
  }
}

}  // namespace
}  // namespace zelt::test
