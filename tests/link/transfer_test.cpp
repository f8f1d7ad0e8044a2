/*
 * Runs the curve and parameter exchanges of ControllerLink against scripted controller replies. A
 * curve read requests 32 pages of 64 bytes, each addressed by characteristic and first index, then
 * one more page address, then short tables 1 to 5. A write sends 32 pages and four short tables,
 * and each one must be acknowledged before the next goes out. Parameters travel as one 64-byte
 * image, read with code 16 and written with code 32 after observers pack it, and the write also
 * keeps a copy in a file.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "link_fakes.h"
#include "util/atomic_file.h"

namespace zelt::test {
namespace {

using V = std::vector<std::uint8_t>;

// The controller's side of a curve read: answers every request the link sent last.
V pageReply(std::uint8_t characteristic, std::uint8_t first, const V& page) {
  // Answers a request {48, characteristic, first} with 49 and the same address so the link can
  // place the page; an empty page gives a three-byte reply.
  V p;
  p.reserve(page.size() + 3);
  p.push_back(49);
  p.push_back(characteristic);
  p.push_back(first);
  for (auto b : page) {
    p.push_back(b);
  }
  return p;
}

TEST(ReadTable, RequestsEveryPageThenEveryShortTableInOrder) {
  LinkRig rig;
  rig.connectAndIdentify();
  rig.link.ReadTable();
  // Each pass answers the last request, a page request with a zero page and a table request with
  // 18 zero values. The loop stops once the last payload is neither, and the bound of 40 keeps a
  // stuck sequence from looping forever.
  for (int i = 0; i < 40; ++i) {
    const V last = rig.sentPayloads().back();
    if (last[0] == 48) {
      rig.receiveFrame(pageReply(last[1], last[2], V(64, 0)));
    } else if (last[0] == 112) {
      V reply = {113, last[1]};
      reply.resize(20, 0);
      rig.receiveFrame(reply);
    } else {
      break;
    }
  }
  std::vector<V> expected;
  for (std::uint8_t c = 0; c < 4; ++c) {
    for (std::uint8_t f = 0; f <= 14; f += 2) {
      expected.push_back({48, c, f});
    }
  }
  // After the 32 pages the link asks for one more address, characteristic 4 at 0, before the short
  // tables.
  expected.push_back({48, 4, 0});
  for (std::uint8_t t = 1; t <= 5; ++t) {
    expected.push_back({112, t});
  }
  EXPECT_EQ(rig.sentPayloads(), expected);
  EXPECT_EQ(rig.link.expectedReply(), 1);
  EXPECT_EQ(rig.events.events.back(), "tablesReceived");
  EXPECT_EQ(rig.events.progress.back(), 0);
  EXPECT_EQ(rig.events.progressMax, 35);
}

TEST(ReadTable, DecodesPagesAndShortTablesIntoTheCalibrationSet) {
  LinkRig rig;
  rig.connectAndIdentify();
  rig.calibration.setValue(kIdleSlot, 20, 9.5);       // positions 18..26 of the single curves stay
  rig.calibration.setValue(kTemperatureSlot, 17, 4);  // 16 and 17 are overwritten by the read
  rig.link.ReadTable();
  // Page p carries two slots in half degrees, at bytes 0..26 and from byte 32.
  V page(64, 0);
  page[0] = 75;     // slot 2p, position 0: 37.5
  page[26] = 0xFA;  // unsigned in pages: 125.0
  page[27] = 0x11;  // the gap between the two halves never reaches the set
  page[32] = 20;    // slot 2p + 1, position 0
  rig.receiveFrame(pageReply(0, 0, page));
  // The remaining pages are addressed as characteristic p / 8 and first index (p % 8) × 2, the
  // inverse of page = characteristic × 8 + first / 2.
  for (int p = 1; p < 32; ++p) {
    rig.receiveFrame(pageReply(static_cast<std::uint8_t>(p / 8), static_cast<std::uint8_t>((p % 8) * 2), V(64, 0)));
  }
  rig.receiveFrame(pageReply(4, 0, {}));
  V start = {113, 1, 0xFA};  // signed: -3.0
  start.resize(20, 0);
  rig.receiveFrame(start);
  V idle = {113, 2, 0xFA};  // unsigned: 125.0
  idle.resize(20, 0);
  rig.receiveFrame(idle);
  V dwell = {113, 3, 34};
  dwell.resize(18, 0);  // only 16 bytes: positions 16 and 17 read as 0
  rig.receiveFrame(dwell);
  V temperature = {113, 4, 0xFA};
  temperature.resize(20, 0);
  rig.receiveFrame(temperature);
  // Table 5 carries no values; its reply ends the read and the link goes back to awaiting 1.
  rig.receiveFrame({113, 5});

  EXPECT_DOUBLE_EQ(rig.calibration.value(0, 0), 37.5);
  EXPECT_DOUBLE_EQ(rig.calibration.value(0, 26), 125.0);
  EXPECT_DOUBLE_EQ(rig.calibration.value(1, 0), 10.0);
  EXPECT_DOUBLE_EQ(rig.calibration.value(kStartSlot, 0), -3.0);
  EXPECT_DOUBLE_EQ(rig.calibration.value(kIdleSlot, 0), 125.0);
  EXPECT_DOUBLE_EQ(rig.calibration.value(kDwellSlot, 0), 17.0);
  EXPECT_DOUBLE_EQ(rig.calibration.value(kTemperatureSlot, 0), -3.0);
  EXPECT_DOUBLE_EQ(rig.calibration.value(kTemperatureSlot, 17), 0.0);
  EXPECT_DOUBLE_EQ(rig.calibration.value(kIdleSlot, 20), 9.5);
  EXPECT_EQ(rig.link.expectedReply(), 1);
}

// Each stored reply makes the next request the page after the one it names, even far outside the
// normal range.
TEST(ReadTable, MisplacedAndMalformedRepliesAreHandledAsTheyCome) {
  LinkRig rig;
  rig.connectAndIdentify();
  rig.link.ReadTable();
  rig.receiveFrame({49});  // no page address: ignored, still waiting for 49
  EXPECT_EQ(rig.link.expectedReply(), 49);
  EXPECT_EQ(rig.sentPayloads().size(), 1u);
  V page(64, 8);
  rig.receiveFrame(pageReply(2, 4, page));  // names page 18: stored there, next request is page 19
  EXPECT_EQ(rig.sentPayloads().back(), (V{48, 2, 6}));
  rig.receiveFrame(pageReply(3, 0, {4, 4}));  // short page: fills two bytes
  EXPECT_EQ(rig.sentPayloads().back(), (V{48, 3, 2}));
  rig.receiveFrame(pageReply(9, 0, page));  // page 72 lies outside the buffer: not stored
  EXPECT_EQ(rig.sentPayloads().back(), (V{48, 9, 2}));
  rig.receiveFrame(pageReply(0, 0, page));  // counter past 32: this reply only moves on
  EXPECT_EQ(rig.sentPayloads().back(), (V{112, 1}));
  rig.receiveFrame({113});  // no table number: ignored
  EXPECT_EQ(rig.link.expectedReply(), 113);
}

TEST(WriteTable, SendsEveryPageThenTheShortTablesWithTheirLengths) {
  LinkRig rig;
  rig.connectAndIdentify();
  // 37.75 doubles to 75.5 and goes out as 75, so the value is cut down to a whole half degree.
  rig.calibration.setValue(0, 0, 37.75);
  rig.calibration.setValue(kTemperatureSlot, 0, -3.0);
  rig.link.WriteTable();
  // The rig acknowledges each step with a one-byte frame holding the code the link awaits, until
  // it awaits 1 again; the bound of 40 ends the loop if that never happens.
  for (int i = 0; i < 40 && rig.link.expectedReply() != 1; ++i) {
    rig.receiveFrame({static_cast<std::uint8_t>(rig.link.expectedReply())});
  }
  const auto sent = rig.sentPayloads();
  ASSERT_EQ(sent.size(), 36u);
  for (int p = 0; p < 32; ++p) {
    // Each page goes out as code, characteristic, first index and 64 bytes.
    ASSERT_EQ(sent[static_cast<std::size_t>(p)].size(), 67u);
    EXPECT_EQ(sent[static_cast<std::size_t>(p)][1], p / 8);
    EXPECT_EQ(sent[static_cast<std::size_t>(p)][2], (p % 8) * 2);
  }
  EXPECT_EQ(sent[0][3], 75);  // 37.75 degrees
  // Short tables go out with code 128 and their number, followed by 18 or 16 values.
  const std::size_t lengths[] = {20, 20, 18, 18};
  for (int t = 0; t < 4; ++t) {
    EXPECT_EQ(sent[32 + static_cast<std::size_t>(t)][0], 128);
    EXPECT_EQ(sent[32 + static_cast<std::size_t>(t)][1], t + 1);
    EXPECT_EQ(sent[32 + static_cast<std::size_t>(t)].size(), lengths[t]);
  }
  EXPECT_EQ(sent[35][2], 0xFA);  // table 4 is the temperature curve
  EXPECT_EQ(rig.events.progress.back(), 0);
}

TEST(Params, ReadCopiesTheImageAndEndsWithoutACurveRead) {
  LinkRig rig;
  rig.connectAndIdentify();
  rig.params.fill(0xEE);
  rig.link.ReadParams();
  rig.receiveFrame({17, 1, 2, 3});  // a short reply fills only what it carries
  EXPECT_EQ(rig.params[0], 1);
  EXPECT_EQ(rig.params[2], 3);
  EXPECT_EQ(rig.params[3], 0xEE);
  EXPECT_EQ(rig.link.expectedReply(), 1);
  EXPECT_EQ(rig.events.events.back(), "paramsReceived");
  EXPECT_EQ(rig.sentPayloads(), std::vector<V>{V{16}});
}

TEST(Params, WritePacksFirstSendsTheImageAndKeepsACopy) {
  const auto folder = std::filesystem::temp_directory_path() / "zelt-link-parw-test";
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  LinkRig rig;
  rig.link.setDataFolder(folder);
  rig.connectAndIdentify();
  // The observer fills the image with 0..63 from onPackParameters; the last sent byte being 63
  // shows the packing ran before the send.
  struct Packer : LinkObserver {
    ParamImage* image = nullptr;
    void onPackParameters() override {
      for (std::size_t i = 0; i < image->size(); ++i) {
        (*image)[i] = static_cast<std::uint8_t>(i);
      }
    }
  } packer;
  packer.image = &rig.params;
  rig.link.addObserver(&packer);
  rig.link.WriteParams();
  const auto sent = rig.sentPayloads();
  ASSERT_EQ(sent.size(), 1u);
  ASSERT_EQ(sent[0].size(), 65u);
  EXPECT_EQ(sent[0][0], 32);
  EXPECT_EQ(sent[0][64], 63);
  EXPECT_EQ(rig.link.expectedReply(), 33);
  Bytes copy;
  std::string error;
  // The copy named parw in the data folder holds the image without its leading 32.
  ASSERT_TRUE(readWholeFile(folder / "parw", copy, error));
  EXPECT_EQ(copy, V(sent[0].begin() + 1, sent[0].end()));
  rig.receiveFrame({33});
  EXPECT_EQ(rig.link.expectedReply(), 1);
  std::filesystem::remove_all(folder);
}

TEST(Params, CopyThatCannotBeWrittenIsReportedAfterTheSend) {
  LinkRig rig;
  // In a folder that does not exist the copy fails; the image is still sent and one message naming
  // parw is reported.
  rig.link.setDataFolder("/nonexistent-folder/zelt");
  rig.connectAndIdentify();
  rig.link.WriteParams();
  EXPECT_EQ(rig.sentPayloads().size(), 1u);
  ASSERT_EQ(rig.events.messages.size(), 1u);
  EXPECT_NE(rig.events.messages[0].find("parw"), std::string::npos);
}

}  // namespace
}  // namespace zelt::test
