#pragma once

#include <array>
#include <functional>
#include <string>

#include "engine_model.h"
#include "fault_line.h"
#include "maps/calibration_set.h"
#include "params/param_image.h"
#include "util/bytes.h"

namespace zelt::sim {

struct SimConfig {
  std::string version = "1.7.1.25";   // firmware version text of the identification reply
  std::array<std::uint8_t, 2> spare = {0, 0};
  std::uint32_t chipId = 0x46543210;  // edition digit 4
  int baud = 9600;
  double telemetryHz = 0;             // 0: derived from the baud rate
  double analyzerBytesPerSecond = 0;  // 0: derived from the baud rate
  double bootRestartDelay = 0.3;      // seconds after "E" before the loader starts again
  int badBlock = -1;                  // block number received corrupted once (a line fault)
  bool bootVerifyWithR = false;       // ask each block with "R" first, then take it with "K"
  bool ignoreBootEnter = false;       // stay in the program when BootEnter comes (a lost command)
  unsigned seed = 1;
};

// The controller's side of the protocol: answers every command, streams telemetry from the
// engine model, switches service modes and the analyzer stream, and runs the boot loader.
// Time comes in as seconds from the caller; bytes go out through the fault line.
class SimController {
 public:
  SimController(SimConfig config, FaultConfig faults, FaultLine::Writer writer);

  void receive(std::span<const std::uint8_t> bytes, double now);
  void tick(double now);
  void enterBootLoader(double now);

  [[nodiscard]] ParamImage& params() { return m_params; }
  [[nodiscard]] CalibrationSet& calibration() { return m_calibration; }
  [[nodiscard]] EngineModel& engine() { return m_engine; }
  [[nodiscard]] int serviceMode() const { return m_mode; }
  [[nodiscard]] int serviceArg() const { return m_modeArg; }
  [[nodiscard]] bool inBootLoader() const { return m_boot != Boot::Off; }
  [[nodiscard]] const Bytes& receivedFirmware() const { return m_firmware; }
  [[nodiscard]] int commandsReceived() const { return m_commands; }
  // Whether the line still holds two frames to send. A telemetry frame waits for
  // the line like the controller's transmitter does, so the stream never outruns the baud rate
  // and replies are not queued behind an ever-growing backlog.
  void setTransmitterBusy(bool busy) { m_transmitterBusy = busy; }

  // Called with the whole firmware when the boot loader has received it.
  std::function<void(const Bytes&)> onFirmwareReceived;
  // Called when parameters or tables were written, so the caller may save them.
  std::function<void()> onDataWritten;
  // Called after a telemetry frame went to the line.
  std::function<void()> onTelemetrySent;

 private:
  enum class Boot { Off, SendB, Ident, AwaitBlock, Failed };

  void parseFrames();
  void handleCommand(std::span<const std::uint8_t> payload);
  void reply(std::initializer_list<std::uint8_t> head, std::span<const std::uint8_t> tail = {});
  void raw(std::initializer_list<std::uint8_t> bytes);
  void bootByte(std::uint8_t byte, double now);
  void finishBlock(double now);
  [[nodiscard]] double telemetryPeriod() const;
  [[nodiscard]] double blockTimeout() const;

  SimConfig m_config;
  FaultLine m_line;
  EngineModel m_engine;
  ParamImage m_params{};
  CalibrationSet m_calibration;
  Bytes m_input;
  int m_mode = 0;
  int m_modeArg = 0;
  int m_commands = 0;

  double m_lastTick = -1;
  double m_nextTelemetry = 0;
  double m_analyzerCredit = 0;
  double m_quietUntil = 0;  // no telemetry while the controller restarts

  bool m_transmitterBusy = false;
  Boot m_boot = Boot::Off;
  int m_identSent = 0;
  double m_bootDeadline = 0;
  Bytes m_block;
  Bytes m_firmware;
  int m_blocksTaken = 0;
  bool m_badBlockDone = false;
  bool m_askedWithR = false;
};

}  // namespace zelt::sim
