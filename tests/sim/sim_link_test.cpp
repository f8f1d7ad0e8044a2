/*
 * Drives the link against the simulated controller through SimWire, with every wait measured on
 * the simulated clock rather than wall time. The tests cover identification, refusal of a wrong
 * firmware version or chip edition, parameter and curve round trips on a clean line and on a
 * faulty one, and loss of the link on silence followed by recovery. They also cover a controller
 * whose transmitter is busy, the forced angle, the analyzer, and three firmware update paths. Each
 * test builds its own SimWire, opens the port with PortONClick, and then waits with runUntil for a
 * condition.
 */
#include <gtest/gtest.h>

#include <numeric>

#include "link/firmware_image.h"
#include "sim_wire.h"
#include "text/link_texts.h"

namespace zelt::test {
namespace {

TEST(SimulatedController, IsIdentifiedAndStreamsTelemetry) {
  SimWire wire;
  wire.rig.link.PortONClick();
  // runUntil advances the clock in 5 ms steps and returns false if the link is still unidentified
  // after 2 simulated seconds.
  ASSERT_TRUE(wire.runUntil([&] { return wire.rig.link.identified(); }, 2.0));
  // With a default SimConfig, the identification text is the version followed directly by the chip
  // id in hex.
  EXPECT_EQ(wire.rig.link.identText(), "1.7.1.25ChipID:46543210");
  ASSERT_TRUE(wire.runUntil([&] { return wire.rig.events.telemetry.size() >= 10; }, 3.0));
  // A record from the default controller is exactly 19 bytes; the fault soak asks only for at
  // least 19.
  EXPECT_EQ(wire.rig.events.telemetry.back().size(), 19u);
}

TEST(SimulatedController, RejectedVersionAndEditionGiveTheirMessages) {
  sim::SimConfig version;
  version.version = "1.6.9.1";
  SimWire wrongVersion(version);
  wrongVersion.rig.link.PortONClick();
  // The result of runUntil is not checked here; the next assertion requires exactly one message,
  // so a second refusal would also fail.
  wrongVersion.runUntil([&] { return !wrongVersion.rig.events.messages.empty(); }, 2.0);
  ASSERT_EQ(wrongVersion.rig.events.messages.size(), 1u);
  EXPECT_NE(wrongVersion.rig.events.messages[0].find("Версия прошиви в блоке: 1.6.9.1"), std::string::npos);
  // A refused version leaves the port closed rather than waiting for another reply.
  EXPECT_FALSE(wrongVersion.rig.port.isOpen());

  sim::SimConfig edition;
  // Only the chip id changes from the default, and the message quotes it as eight hex digits.
  edition.chipId = 0x36000001;
  SimWire wrongEdition(edition);
  wrongEdition.rig.link.PortONClick();
  wrongEdition.runUntil([&] { return !wrongEdition.rig.events.messages.empty(); }, 2.0);
  ASSERT_EQ(wrongEdition.rig.events.messages.size(), 1u);
  EXPECT_NE(wrongEdition.rig.events.messages[0].find("ChipID:36000001"), std::string::npos);
}

// Reads parameters and curves, writes changed curves, reads them back, on a line with faults.
void readWriteRoundTrip(const sim::FaultConfig& faults) {
  SimWire wire({}, faults);
  auto& link = wire.rig.link;
  link.PortONClick();
  ASSERT_TRUE(wire.runUntil([&] { return link.identified(); }, 10.0));

  link.ReadParams();
  // expectedReply() == 1 is the condition these tests treat as meaning the transfer has finished
  // and the link is idle.
  ASSERT_TRUE(wire.runUntil([&] { return link.expectedReply() == 1; }, 30.0));
  EXPECT_EQ(wire.rig.params, wire.controller.params());

  link.ReadTable();
  // The curve read is given 120 s instead of 30 s because it moves many more bytes than the
  // parameter read.
  ASSERT_TRUE(wire.runUntil([&] { return link.expectedReply() == 1; }, 120.0));
  EXPECT_EQ(wire.rig.calibration.buildMainTableImage(), wire.controller.calibration().buildMainTableImage());

  for (int k = 0; k < 27; ++k) {
    // Slot 5 gets 20.0, 20.5, … up to 20 + 26 × 0.5 = 33.0, so every one of the 27 points changes.
    wire.rig.calibration.setValue(5, k, 20.0 + k * 0.5);
  }
  wire.rig.calibration.setValue(kTemperatureSlot, 0, -3.0);
  link.WriteTable();
  ASSERT_TRUE(wire.runUntil([&] { return link.expectedReply() == 1; }, 120.0));
  // Late duplicate acknowledgements may shorten the write; a read-back shows what arrived.
  CalibrationSet written = wire.rig.calibration;
  link.ReadTable();
  ASSERT_TRUE(wire.runUntil([&] { return link.expectedReply() == 1; }, 120.0));
  // With duplicates or delay switched on, the read-back may differ from what the link meant to
  // send, so it is compared only with what the controller holds.
  if (faults.duplicate == 0 && faults.delay == 0) {
    EXPECT_EQ(wire.rig.calibration.buildMainTableImage(), written.buildMainTableImage());
    EXPECT_DOUBLE_EQ(wire.rig.calibration.value(kTemperatureSlot, 0), -3.0);
  }
  // On every line, what the link read back must equal what the controller holds.
  EXPECT_EQ(wire.rig.calibration.buildMainTableImage(), wire.controller.calibration().buildMainTableImage());
}

// An empty FaultConfig gives a line with no faults at all.
TEST(SimulatedController, ReadAndWriteCompleteOnACleanLine) { readWriteRoundTrip({}); }

TEST(SimulatedController, ReadAndWriteCompleteWithNoiseCorruptionAndDrops) {
  sim::FaultConfig faults;
  faults.noise = 0.2;
  faults.corrupt = 0.05;
  faults.drop = 0.002;
  // A fixed seed makes the fault pattern, and so any failure, the same on every run.
  faults.seed = 7;
  readWriteRoundTrip(faults);
}

TEST(SimulatedController, SilenceLosesTheLinkAndItRecoversByItself) {
  SimWire wire;
  auto& link = wire.rig.link;
  link.PortONClick();
  ASSERT_TRUE(wire.runUntil([&] { return link.identified(); }, 2.0));
  // silent blocks both directions in SimWire::step, so no byte arrives and the link's 900 ms
  // watchdog fires within the 2 s allowed.
  wire.silent = true;
  ASSERT_TRUE(wire.runUntil([&] { return !link.identified(); }, 2.0));
  const double lostAt = wire.now;
  // Two more silent seconds must not bring the link back while nothing answers.
  wire.runUntil([] { return false; }, 2.0);
  EXPECT_FALSE(link.identified());
  wire.silent = false;
  // The test makes no call of its own here; identification returns through the link's own timer
  // path once bytes flow again.
  ASSERT_TRUE(wire.runUntil([&] { return link.identified(); }, 2.0));
  EXPECT_GT(wire.now, lostAt);
}

// A busy transmitter holds the telemetry back instead of queueing frame after frame; a reply
// still goes out, and the stream resumes when the line is free.
TEST(SimulatedController, TelemetryWaitsForABusyTransmitter) {
  SimWire wire;
  auto& link = wire.rig.link;
  link.PortONClick();
  ASSERT_TRUE(wire.runUntil([&] { return link.identified(); }, 2.0));
  wire.controller.setTransmitterBusy(true);
  wire.runUntil([] { return false; }, 0.1);  // what was already on its way arrives
  // Clearing only after the drain means any record counted below was sent while the transmitter
  // was busy.
  wire.rig.events.telemetry.clear();
  wire.runUntil([] { return false; }, 1.0);
  EXPECT_TRUE(wire.rig.events.telemetry.empty());
  link.ReadParams();
  // A parameter read still completes, so replies are not held back the way telemetry is.
  ASSERT_TRUE(wire.runUntil([&] { return link.expectedReply() == 1; }, 1.0));

  wire.controller.setTransmitterBusy(false);
  ASSERT_TRUE(wire.runUntil([&] { return !wire.rig.events.telemetry.empty(); }, 1.0));
}

TEST(SimulatedController, ForcedAngleShowsInTheTelemetry) {
  SimWire wire;
  auto& link = wire.rig.link;
  link.PortONClick();
  ASSERT_TRUE(wire.runUntil([&] { return link.identified(); }, 2.0));
  link.setHandAngleValue(12.5);
  link.setHandAngle(true);
  ASSERT_TRUE(wire.runUntil([&] { return link.expectedReply() == 1; }, 2.0));
  wire.rig.events.telemetry.clear();
  ASSERT_TRUE(wire.runUntil([&] { return !wire.rig.events.telemetry.empty(); }, 2.0));
  // 12.5 degrees × 2 = 25, and this value is carried in byte 4 of the record.
  EXPECT_EQ(wire.rig.events.telemetry.back()[4], 25);  // half degrees
  // The forced angle puts the controller into service mode 2.
  EXPECT_EQ(wire.controller.serviceMode(), 2);
}

TEST(SimulatedController, AnalyzerStreamsRawSamples) {
  SimWire wire;
  auto& link = wire.rig.link;
  link.PortONClick();
  ASSERT_TRUE(wire.runUntil([&] { return link.identified(); }, 2.0));
  link.setOscill(true);
  ASSERT_TRUE(wire.runUntil([&] { return wire.rig.events.analyzer.size() > 20; }, 3.0));
  // The analyzer runs in service mode 6.
  EXPECT_EQ(wire.controller.serviceMode(), 6);
  link.setOscill(false);
  wire.runUntil([] { return false; }, 0.2);
  // Switching the analyzer off returns the controller to mode 0 and also leaves the port closed.
  EXPECT_EQ(wire.controller.serviceMode(), 0);
  EXPECT_FALSE(wire.rig.port.isOpen());
}

TEST(SimulatedController, FirmwareUpdateRecoversFromABadBlockByStartingAgain) {
  sim::SimConfig config;
  // The simulated controller rejects block 2 of the upload.
  config.badBlock = 2;
  SimWire wire(config);
  auto& link = wire.rig.link;
  link.PortONClick();
  ASSERT_TRUE(wire.runUntil([&] { return link.identified(); }, 2.0));

  // 64 × 5 + 20 = 340 bytes: five full 64-byte blocks and a 20-byte tail, filled with counting
  // values starting at 3.
  Bytes file(64 * 5 + 20);
  std::iota(file.begin(), file.end(), 3);
  bool restart = false;
  // The observer only sets a flag when a message contains that word; the restart itself happens in
  // afterStep, after the link's call has returned.
  struct Restarter : LinkObserver {
    bool* flag = nullptr;
    void onMessage(std::string_view text) override {
      if (text.find("прервана") != std::string_view::npos) *flag = true;
    }
  } restarter;
  restarter.flag = &restart;
  link.addObserver(&restarter);
  link.startFirmwareUpdate(file);
  wire.afterStep = [&] {
    if (restart) {
      // The flag is cleared before restarting, so one message causes exactly one restart.
      restart = false;
      link.startFirmwareUpdate(file);
    }
  };
  const auto done = [&] {
    const auto& m = wire.rig.events.messages;
    return !m.empty() && m.back() == "Загрузка прошивки завершена успешно.";
  };
  ASSERT_TRUE(wire.runUntil(done, 20.0));
  // Despite the rejected block, the controller ends up holding the whole file byte for byte.
  EXPECT_EQ(wire.controller.receivedFirmware(), file);
  // After the update the link goes back to normal work and identifies the controller again.
  EXPECT_TRUE(wire.runUntil([&] { return link.identified(); }, 5.0));
  // restarter is declared after wire and is destroyed first, so it is taken off the link's
  // observer list here.
  link.removeObserver(&restarter);
}

TEST(SimulatedController, AControllerThatIgnoresBootEnterGetsNoFirmware) {
  sim::SimConfig config;
  config.ignoreBootEnter = true;
  SimWire wire(config);
  auto& link = wire.rig.link;
  link.PortONClick();
  ASSERT_TRUE(wire.runUntil([&] { return link.identified(); }, 2.0));
  // Three full 64-byte blocks of counting values starting at 100.
  Bytes file(64 * 3);
  std::iota(file.begin(), file.end(), 100);
  link.startFirmwareUpdate(file);
  const auto stopped = [&] {
    const auto& m = wire.rig.events.messages;
    return std::find(m.begin(), m.end(), std::string(texts::kFirmwareNotInLoader)) != m.end();
  };
  ASSERT_TRUE(wire.runUntil(stopped, 5.0));
  // The link must never have sent a 65-byte write or a lone 'Q' to a controller that did not enter
  // its boot loader.
  for (const auto& w : wire.rig.port.writes) {
    EXPECT_NE(w.size(), 65u);
    EXPECT_NE(w, Bytes{'Q'});
  }
  EXPECT_TRUE(wire.controller.receivedFirmware().empty());
  // The refused update leaves the link able to identify the controller again.
  EXPECT_TRUE(wire.runUntil([&] { return link.identified(); }, 5.0));
}

TEST(SimulatedController, FirmwareUpdateWithRVerification) {
  sim::SimConfig config;
  config.bootVerifyWithR = true;
  SimWire wire(config);
  auto& link = wire.rig.link;
  link.PortONClick();
  ASSERT_TRUE(wire.runUntil([&] { return link.identified(); }, 2.0));
  Bytes file(64 * 3);
  std::iota(file.begin(), file.end(), 100);
  link.startFirmwareUpdate(file);
  // The update counts as done only when both the controller and the link have left boot-loader
  // mode.
  ASSERT_TRUE(wire.runUntil([&] { return !wire.controller.inBootLoader() && !link.bootLoaderMode(); }, 20.0));
  EXPECT_EQ(wire.controller.receivedFirmware(), file);
}

}  // namespace
}  // namespace zelt::test
