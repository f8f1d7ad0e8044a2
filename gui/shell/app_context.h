#pragma once

#include <QObject>
#include <QSettings>
#include <QString>
#include <QTimer>
#include <memory>

#include "display_options.h"
#include "file_backup_store.h"
#include "io/serial_settings.h"
#include "link/controller_link.h"
#include "maps/bulk_curve_operations.h"
#include "maps/curve_write_guard.h"
#include "maps/map_image.h"
#include "sync/controller_sync.h"

namespace zelt {

class TMain;
class TUOZForm;
class TOnlineForm;
class TParamsForm;
class TOnlineFormAdd;
class TSettingForm;
class TLogo;
class QtSerialPort;

// How often a vanished GPS receiver is looked for while connected.
inline constexpr int kGpsRetryMs = 2000;

// The ports and the timers of the link; tests hand in fakes, the program takes Qt's.
struct LinkParts {
  std::unique_ptr<SerialPort> port;
  std::unique_ptr<SerialPort> gpsPort;
  std::unique_ptr<Timer> watchdog;
  std::unique_ptr<Timer> quietTimer;  // the boot loader's quiet interval
};

// What the windows share for the whole run: the data folder and settings file, the map image
// (calibration set, file info, parameter image), the link with its ports, the options of the
// settings window, and one reference to each long-lived window, set as it is created.
class AppContext : public QObject {
  Q_OBJECT
 public:
  AppContext(const QString& dataFolder, LinkParts parts = {});
  ~AppContext() override;

  [[nodiscard]] const QString& dataFolder() const { return m_dataFolder; }
  [[nodiscard]] QSettings& settings() { return *m_settings; }
  [[nodiscard]] MapImage& map() { return m_map; }
  [[nodiscard]] CurveBuffer& curveBuffer() { return m_curveBuffer; }
  // Where the calibration set in memory came from in this run (the guard of curve writes).
  [[nodiscard]] CalibrationOrigin& curveOrigin() { return m_sync->curveOrigin(); }
  [[nodiscard]] ControllerLink& link() { return *m_link; }
  // What reaches the controller and what this run believes it holds; the windows bind to it.
  [[nodiscard]] ControllerSync& sync() { return *m_sync; }
  [[nodiscard]] FileBackupStore& backups() { return m_backups; }
  [[nodiscard]] SerialPort& port() { return *m_port; }
  [[nodiscard]] SerialPort& gpsPort() { return *m_gpsPort; }
  // The Qt port behind the link, when the program runs on real ports (not in tests with fakes).
  [[nodiscard]] QtSerialPort* qtPort();
  [[nodiscard]] QtSerialPort* qtGpsPort();

  // The stored line settings of the controller and GPS ports (the settings window edits them).
  [[nodiscard]] const SerialSettings& portSettings() const { return m_portSettings; }
  [[nodiscard]] const SerialSettings& gpsSettings() const { return m_gpsSettings; }
  void setPortSettings(const SerialSettings& settings);
  void setGpsSettings(const SerialSettings& settings);
  // A port name used for this run only (the demo's simulator), never stored.
  void setPortOverride(const QString& port, const QString& gpsPort);
  [[nodiscard]] QString effectivePortName() const;
  [[nodiscard]] QString effectiveGpsPortName() const;

  [[nodiscard]] const DisplayOptions& options() const { return m_options; }
  // Replaces the options and announces the change.
  void setOptions(const DisplayOptions& options);

  // Whether this run is the demo on the built-in simulator.
  bool demo = false;
  // The drive log last recorded in this run (empty: none); the log analysis opens with it.
  QString lastRecordedLog;

  // The long-lived windows, in the order they are created.
  TMain* Main = nullptr;
  TUOZForm* UOZForm = nullptr;
  TOnlineForm* OnlineForm = nullptr;
  TParamsForm* ParamsForm = nullptr;
  TOnlineFormAdd* OnlineFormAdd = nullptr;
  TSettingForm* SettingForm = nullptr;
  TLogo* Logo = nullptr;

 Q_SIGNALS:
  void optionsChanged();
  // The stored settings of the controller's or the GPS port changed.
  void portSettingsChanged();
  // The state of `sync()` changed: busy, marks, what filled the map.
  void syncChanged();

 private:
  void applyPortSettings();

  QString m_dataFolder;
  std::unique_ptr<QSettings> m_settings;
  MapImage m_map;
  CurveBuffer m_curveBuffer;
  FileBackupStore m_backups;
  std::unique_ptr<SerialPort> m_port;
  std::unique_ptr<SerialPort> m_gpsPort;
  std::unique_ptr<Timer> m_watchdog;
  std::unique_ptr<Timer> m_quietTimer;
  std::unique_ptr<ControllerLink> m_link;
  std::unique_ptr<ControllerSync> m_sync;
  SerialSettings m_portSettings;
  SerialSettings m_gpsSettings;
  QString m_portOverride;
  QString m_gpsOverride;
  DisplayOptions m_options;
  QTimer* m_gpsKeeper = nullptr;
};

}  // namespace zelt
