#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace zelt {

// Everything the link tells the windows. Handlers run synchronously, in the order the link
// takes its steps; every method has an empty default so a window overrides only what it shows.
class LinkObserver {
 public:
  virtual ~LinkObserver() = default;

  // One line of the send log (two per framed send: an empty line, then the frame in hex).
  virtual void onSendLogLine(std::string_view /*line*/) {}
  // A modal message with one OK button (UTF-8).
  virtual void onMessage(std::string_view /*text*/) {}
  // The controller port could not be opened by the connect operation: show its setup dialog.
  virtual void onPortOpenFailed() {}
  // The connect operation starts: the log recorder's label counter goes back to 0.
  virtual void onConnectStarted() {}
  // An identification was accepted; the text is the firmware version, "ChipID:" and 8 hex digits.
  virtual void onIdentified(std::string_view /*identText*/) {}
  // The connected state was entered: play off, record on, transfer actions on, auto-calibration
  // of the pressure sensor on, the map window's progress gauge green.
  virtual void onConnectedStateEntered() {}
  // The link loss reset runs: caption back, progress gauge colour back, firmware button on,
  // play on, record off, auto-calibration off, transfer actions off, progress to 0.
  virtual void onLinkLost() {}
  // The disconnect operation is about to close the port: a running recording or playback stops.
  virtual void onDisconnecting() {}
  // Progress of a parameter or table transfer (settings window bar and map window gauge).
  virtual void onTransferProgress(int /*position*/, int /*maximum*/) {}
  // Progress of a firmware update (settings window bar only).
  virtual void onFirmwareProgress(int /*position*/, int /*maximum*/) {}
  // A parameter write is about to read the image: pack the parameters window into it.
  virtual void onPackParameters() {}
  // The parameter image was replaced by the controller's: unpack it into the window.
  virtual void onParametersReceived() {}
  // A curve read finished and the calibration set holds the controller's curves.
  virtual void onTablesReceived() {}
  // A read into the backup finished: `backupParams()` or `backupCurves()` hold what the
  // controller sent; the map in memory was left alone.
  virtual void onBackupReceived() {}
  // The controller acknowledged the last short table of a curve write.
  virtual void onTablesWritten() {}
  // The controller acknowledged a parameter write.
  virtual void onParamsWritten() {}
  // The data bytes of a telemetry reply (the info packet).
  virtual void onTelemetry(std::span<const std::uint8_t> /*infoPacket*/) {}
  // A raw chunk received while the analyzer stream runs.
  virtual void onAnalyzerBytes(std::span<const std::uint8_t> /*bytes*/) {}
  // The analyzer box was switched: pages, worker, chart clear, map and parameters windows.
  virtual void onAnalyzerSwitched(bool /*on*/) {}
  // The state of the connection and service-mode controls changed.
  virtual void onControlsChanged() {}
};

}  // namespace zelt
