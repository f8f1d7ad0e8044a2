#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "link/frame.h"
#include "link/gps_input.h"
#include "link/link_observer.h"
#include "link/ports.h"
#include "link/service_panel.h"
#include "maps/calibration_set.h"
#include "params/param_image.h"
#include "util/bytes.h"

namespace zelt {

// Command and reply codes of the controller protocol.
enum class Cmd : std::uint8_t {
  ParamsRead = 16,
  ParamsWrite = 32,
  PageRead = 48,
  PageWrite = 64,
  ShortTableRead = 112,
  ShortTableWrite = 128,
  ModeSet = 160,
  Identify = 240,
  BootEnter = 254,
};

enum class Reply : std::uint8_t {
  Telemetry = 1,
  ParamsRead = 17,
  ParamsWrite = 33,
  PageRead = 49,
  PageWrite = 65,
  ShortTableRead = 113,
  ShortTableWrite = 129,
  ModeSet = 161,
  Identify = 241,
  Repeat = 255,
};

// Service modes sent with ModeSet.
enum class ServiceMode : std::uint8_t {
  None = 0,
  StartAngle = 1,
  ForcedAngle = 2,
  ModuleTest = 3,
  SelfOscillation = 4,
  PlugDrying = 5,
  Analyzer = 6,
};

// Where a firmware update stands, for the window that shows what it waits for.
enum class FirmwareStage {
  Idle,              // no update
  WaitingForLoader,  // boot-loader mode, the boot loader has not said "B" and identified itself
  Sending,           // the boot loader asks for blocks
  LoaderFailed,      // the boot loader said "E"; a new "B" restarts the exchange
};

// Where a read puts what the controller sends: into the map in memory (and the windows), or
// only into the backup copies, leaving the map alone (the read before a write).
enum class ReadTarget { Map, Backup };
// What the last read into the backup brought.
enum class BackupPart { Params, Curves };

inline constexpr int kWatchdogMs = 900;
// In boot-loader mode a received byte counts only when it stands alone on a quiet line: it came
// as a chunk of its own and nothing followed it for this long. The boot loader sends one byte
// and then waits for the answer; a running controller streams on, at the latest after the 16 ms
// a USB serial adapter holds bytes back.
inline constexpr int kBootQuietMs = 30;
inline constexpr int kTransferProgressMax = 35;
inline constexpr std::size_t kSendBufferSize = 70;

// The link to the controller: framing, reply dispatch, connection and identification, the
// watchdog, parameter and table transfers, service modes, the analyzer stream and the boot
// loader. It does no I/O of its own: bytes go through the SerialPort, time through the two
// Timers (the 900 ms watchdog and the boot loader's quiet interval), and everything the windows
// must show goes out through LinkObserver.
class ControllerLink {
 public:
  ControllerLink(SerialPort& port, Timer& watchdog, Timer& quietTimer, CalibrationSet& calibration,
                 ParamImage& params);

  void addObserver(LinkObserver* observer);
  void removeObserver(LinkObserver* observer);

  // --- configuration from the settings window ---
  // Firmware versions are accepted when they agree with this one up to their last dot.
  void setManagerVersion(std::string version) { m_managerVersion = std::move(version); }
  [[nodiscard]] const std::string& managerVersion() const { return m_managerVersion; }
  // Folder of the copy "parw" of the last parameter image written; empty: no copy.
  void setDataFolder(std::filesystem::path folder) { m_dataFolder = std::move(folder); }
  // "Считывать данные из блока при подключении": every accepted identification reads the
  // parameters and then the curves.
  void setReadDataAfterConnect(bool on) { m_readDataAfterConnect = on; }
  // Where that read puts what it reads: into the map (the default), or only into the backup
  // copies, so that the owner of the map decides what to take.
  void setAutoReadTarget(ReadTarget target) { m_autoReadTarget = target; }
  // The GPS receiver's port, opened by connect when GPS input is on, closed by disconnect.
  void setGpsPort(SerialPort* port) { m_gpsPort = port; }
  void setGpsOn(bool on) { m_gps.setEnabled(on); }
  [[nodiscard]] GpsInput& gps() { return m_gps; }
  [[nodiscard]] const GpsInput& gps() const { return m_gps; }

  // --- transport ---
  // Sends one command (a frame; bare bytes in boot-loader mode). Nothing happens on a closed port.
  void DataWrite(std::span<const std::uint8_t> payload);
  // The port's received-bytes event: reads at most 96 bytes and passes them on.
  void ComPortRxChar(std::size_t count);
  void DataRecived(std::span<const std::uint8_t> chunk);
  // The quiet timer's tick: the boot-loader byte held back stood alone, it counts now.
  void bootQuietElapsed();
  // The GPS port's received-bytes event.
  void gpsBytesReceived();
  // The debug page's manual send of hex text; returns the conversion error, if any.
  std::optional<std::string> sendHexText(std::string_view text);

  // --- connection ---
  void PortONClick();
  // Brings the link down whether the port is still open or vanished: disconnected panel, no
  // watchdog, no retries, an update still waiting for the boot loader cancelled.
  void PortOFFClick();
  // The watchdog's tick: the link loss reset, or, while the port has vanished underneath a
  // connected link, an attempt to open it again (the connect commands follow when it opens).
  void TimerConnectTimer();
  // The owner reports that the port closed by itself (a USB adapter reset): the link loss
  // reset runs and the watchdog retries the port. Nothing happens unless the user connected.
  void portClosedUnderneath();
  // Called from time to time by the owner: a GPS receiver that vanished is opened again,
  // quietly, while the controller is connected.
  void keepGpsOpen();
  // Whether the user keeps the link up (connected, or an update holding the port).
  [[nodiscard]] bool connectionWanted() const { return m_connectWanted; }

  // --- transfers ---
  void ReadParams(ReadTarget target = ReadTarget::Map);
  void WriteParams();
  void ReadTable(ReadTarget target = ReadTarget::Map);
  void WriteTable();
  // What the last read into the backup brought (see `LinkObserver::onBackupReceived`).
  [[nodiscard]] const ParamImage& backupParams() const { return m_backupParams; }
  [[nodiscard]] const CalibrationSet& backupCurves() const { return m_backupCurves; }
  [[nodiscard]] BackupPart lastBackupPart() const { return m_backupPart; }

  // --- service modes (the boxes' click handlers: set the box, run its switch) ---
  void setHandAngle(bool checked);
  void setHandAngleValue(double degrees);
  void setTestCyl(bool checked);
  void setTestCylNum(int cylinder);
  void setPuskAngle(bool checked);
  void setAutoWave(bool checked);
  void setHotSpark(bool checked);
  void setOscill(bool checked);
  // Log recording and playback switch the firmware button, the analyzer switch and (during
  // playback) the connect button off, and on again when they stop.
  void setWriteFirmwareEnabled(bool enabled);
  void setOscillEnabled(bool enabled);
  void setPortOnEnabled(bool enabled);
  void ModeSet(ServiceMode mode, std::uint8_t argument);

  // --- firmware ---
  // Starts an update with the bytes of a firmware file. The window has asked for the file and
  // the user's confirmation. A closed port is opened first; in boot-loader mode (after an "E")
  // the update starts again without BootEnter and waits for the boot loader's "B".
  void startFirmwareUpdate(std::span<const std::uint8_t> firmwareFile);
  // Leaves boot-loader mode and disconnects: nothing more goes to the boot loader.
  void cancelFirmwareUpdate();
  [[nodiscard]] FirmwareStage firmwareStage() const;

  // --- state ---
  [[nodiscard]] const ServicePanel& panel() const { return m_panel; }
  [[nodiscard]] int expectedReply() const { return m_expected; }
  // A parameter or curve transfer waits for its next reply.
  [[nodiscard]] bool transferRunning() const {
    switch (static_cast<Reply>(m_expected)) {
      case Reply::ParamsRead:
      case Reply::ParamsWrite:
      case Reply::PageRead:
      case Reply::PageWrite:
      case Reply::ShortTableRead:
      case Reply::ShortTableWrite: return true;
      default: return false;
    }
  }
  [[nodiscard]] int mismatchCount() const { return m_mismatch; }
  [[nodiscard]] std::uint32_t chipId() const { return m_chipId; }
  [[nodiscard]] bool identified() const { return m_identified; }
  [[nodiscard]] const std::string& identText() const { return m_identText; }
  [[nodiscard]] bool bootLoaderMode() const { return m_bootMode; }
  [[nodiscard]] bool analyzerStreamMode() const { return m_analyzerStream; }
  [[nodiscard]] bool readAfterConnectLatch() const { return m_latch; }
  [[nodiscard]] const ReceiveWindow& receiveWindow() const { return m_window; }
  // A boot-loader byte waits for the quiet interval to pass.
  [[nodiscard]] bool bootByteHeld() const { return m_bootHeld.has_value(); }
  [[nodiscard]] std::span<const std::uint8_t> lastCommand() const {
    return std::span(m_sendBuffer).first(static_cast<std::size_t>(m_sendLength));
  }
  [[nodiscard]] const Bytes& firmwareImage() const { return m_firmware; }
  [[nodiscard]] std::size_t firmwarePosition() const { return m_firmwarePos; }

 private:
  template <typename F>
  void notify(F&& f) {
    // A copy, so that an observer may unsubscribe while being told.
    const auto observers = m_observers;
    for (LinkObserver* o : observers) {
      f(*o);
    }
  }

  void sendCommand(std::initializer_list<std::uint8_t> head, std::span<const std::uint8_t> tail,
                   int expected);
  void resend();
  // The frame from its length byte to its checksum.
  void DataProcessing(std::span<const std::uint8_t> frame);
  void handleIdentification(std::span<const std::uint8_t> payload);
  void enterConnectedState();
  void handleParams(std::span<const std::uint8_t> data);
  void handlePageRead(std::span<const std::uint8_t> data);
  void handlePageWrite();
  void handleShortTableRead(std::span<const std::uint8_t> data);
  void handleShortTableWrite();
  void finishTableRead();
  void startTableRead();
  void linkLossReset();
  void sendConnectCommands();
  void openGpsPort();
  void noticePortLost();
  void retryLostPort();
  void endBootLoaderMode();
  void sendPageRead(int page);
  void sendPageWrite(int page);
  void sendShortTableWrite(int table);
  void setProgress(int position);
  void analyzerSwitch();
  void setBox(BoxState& box, bool checked, void (ControllerLink::*handler)());
  void handAngleSwitched();
  void testCylSwitched();
  void puskAngleSwitched();
  void autoWaveSwitched();
  void hotSparkSwitched();
  void controlsChanged();
  void bootLoaderChunk(std::span<const std::uint8_t> chunk);
  [[nodiscard]] bool bootHeaderSeen(std::span<const std::uint8_t> chunk);
  void bootBytesNotAlone(std::size_t count);
  void bootLoaderAbsent();
  void resetBootReceive();
  void bootLoaderByte(std::uint8_t byte);
  void sendFirmwareBytes(std::size_t position);
  void closePort();

  SerialPort& m_port;
  Timer& m_watchdog;
  Timer& m_quietTimer;
  CalibrationSet& m_calibration;
  ParamImage& m_params;
  SerialPort* m_gpsPort = nullptr;
  std::vector<LinkObserver*> m_observers;

  std::string m_managerVersion = "0";
  std::filesystem::path m_dataFolder;
  bool m_readDataAfterConnect = false;
  ReadTarget m_autoReadTarget = ReadTarget::Map;
  GpsInput m_gps;

  ReceiveWindow m_window;
  bool m_bootMode = false;
  bool m_analyzerStream = false;

  std::array<std::uint8_t, kSendBufferSize> m_sendBuffer{};
  int m_sendLength = 0;
  int m_expected = static_cast<int>(Reply::Telemetry);
  int m_mismatch = 0;

  std::uint32_t m_chipId = 0;
  bool m_identified = false;
  std::string m_identText;
  bool m_latch = false;
  bool m_keepMapOnce = false;  // skip the read after the next connection (a write was cut short)
  bool m_connectWanted = false;  // the user connected (or an update holds the port)
  bool m_portLost = false;       // the port vanished underneath; the watchdog retries it
  ServicePanel m_panel;

  std::array<std::uint8_t, 32 * 64> m_pages{};
  ShortTables m_shortTables{};
  int m_pageCounter = 0;
  int m_shortCounter = 1;
  int m_progress = 0;
  ReadTarget m_readTarget = ReadTarget::Map;
  ParamImage m_backupParams{};
  CalibrationSet m_backupCurves;
  BackupPart m_backupPart = BackupPart::Params;

  Bytes m_firmware;
  std::size_t m_firmwarePos = 0;
  bool m_bootIdent = false;
  bool m_bootSpoken = false;  // "B" and its four identification bytes exchanged in this update
  bool m_bootFailed = false;  // the boot loader said "E" and has not started again
  int m_bootIdentCount = 0;
  int m_firmwareProgress = 0;
  int m_firmwareProgressMax = 0;
  bool m_firmwareBytesSent = false;  // a block (or part of one) went out in this update
  // What the boot loader's side of the line carried lately: the byte held back for the quiet
  // interval, the last bytes since our last send (a frame header may be split over chunks),
  // and the bytes that were no request while waiting for "B".
  std::optional<std::uint8_t> m_bootHeld;
  std::array<std::uint8_t, 3> m_bootTail{};
  std::size_t m_bootTailSize = 0;
  std::size_t m_bootStray = 0;
};

}  // namespace zelt
