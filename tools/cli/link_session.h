#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QString>
#include <functional>
#include <string>
#include <vector>

#include "io/qt_serial_port.h"
#include "io/qt_timer.h"
#include "link/controller_link.h"
#include "maps/map_image.h"

namespace zelt::cli {

// How often a waiting command wakes to look at its time-out.
inline constexpr int kWakeMs = 100;

struct LinkOptions {
  QString port;
  qint32 baud = 9600;
  double timeoutSeconds = 10;
};

// One connection to a controller for a command-line run: the same link, port and timer the
// windows use, with an event loop that runs until a condition holds or nothing has moved for
// the time-out.
class LinkSession : public LinkObserver {
 public:
  explicit LinkSession(const LinkOptions& options);
  ~LinkSession() override;

  [[nodiscard]] ControllerLink& link() { return m_link; }
  [[nodiscard]] MapImage& map() { return m_map; }

  // Runs the event loop until `done` is true (true) or the time-out passes without progress
  // (false; `error` says what was awaited).
  bool runUntil(const std::function<bool()>& done, const std::string& awaited);

  // Connects and waits for an accepted identification.
  bool connectAndIdentify();
  // Reads the parameter image, or all curves, into the map and waits for the end.
  bool readParams();
  bool readTables();

  [[nodiscard]] const std::string& error() const { return m_error; }
  [[nodiscard]] const std::vector<std::string>& messages() const { return m_messages; }

  // Hooks for the commands.
  std::function<void(std::string_view)> messageHook;
  std::function<void(std::span<const std::uint8_t>)> telemetryHook;
  std::function<void(int, int)> firmwareProgressHook;

  void onMessage(std::string_view text) override;
  void onPortOpenFailed() override;
  void onTransferProgress(int position, int maximum) override;
  void onFirmwareProgress(int position, int maximum) override;
  void onTelemetry(std::span<const std::uint8_t> packet) override;
  void onParametersReceived() override {
    m_progressed = true;
    m_paramsReceived = true;
  }
  void onTablesReceived() override {
    m_progressed = true;
    m_tablesReceived = true;
  }

 private:
  LinkOptions m_options;
  QtSerialPort m_port;
  QtTimer m_timer;
  QtTimer m_quietTimer;
  MapImage m_map;
  ControllerLink m_link;
  std::string m_error;
  std::vector<std::string> m_messages;
  bool m_portFailed = false;
  bool m_progressed = false;
  bool m_paramsReceived = false;
  bool m_tablesReceived = false;
  int m_lastTransferPosition = 0;
  int m_lastFirmwarePosition = 0;
};

}  // namespace zelt::cli
