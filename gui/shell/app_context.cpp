/*
 * Builds the objects every window shares: the settings file from the data folder, the map image,
 * the backup store, the controller link over two serial ports and two timers, and the
 * ControllerSync that watches the link. Real Qt ports and timers are used unless fakes are handed
 * in, and only the Qt ones get their data and timeout callbacks wired to the link. The setters for
 * ports and options push the effective settings to the Qt ports and emit the signals the main
 * window saves on.
 */
#include "app_context.h"

#include <QCoreApplication>
#include <QTimer>

#include "io/qt_serial_port.h"
#include "io/qt_timer.h"
#include "settings_file.h"

namespace zelt {

AppContext::AppContext(const QString& dataFolder, LinkParts parts)
    : m_dataFolder(dataFolder), m_settings(openSettingsFile(dataFolder)), m_backups(dataFolder) {
  m_gpsSettings.portName = QStringLiteral("COM1");
  // Each missing part falls back to the Qt implementation, so tests may pass any subset of fakes.
  m_port = parts.port ? std::move(parts.port) : std::make_unique<QtSerialPort>();
  m_gpsPort = parts.gpsPort ? std::move(parts.gpsPort) : std::make_unique<QtSerialPort>();
  m_watchdog = parts.watchdog ? std::move(parts.watchdog) : std::make_unique<QtTimer>();
  m_quietTimer = parts.quietTimer ? std::move(parts.quietTimer) : std::make_unique<QtTimer>();
  // The link needs the ports and timers above, along with the map's calibration set and parameter
  // image, so it is built only after them.
  m_link = std::make_unique<ControllerLink>(*m_port, *m_watchdog, *m_quietTimer, m_map.calibration(),
                                            m_map.params());
  // An empty application version falls back to the version compiled in as ZELT_VERSION.
  m_link->setManagerVersion(QCoreApplication::applicationVersion().isEmpty()
                                ? std::string(ZELT_VERSION)
                                : QCoreApplication::applicationVersion().toStdString());
  m_link->setDataFolder(dataFolder.toStdString());
  m_link->setGpsPort(m_gpsPort.get());
  // The read after connecting only reads; the decision what to take into memory is the sync's.
  m_link->setAutoReadTarget(ReadTarget::Backup);
  // Told first of every link event, so the windows told next see its state already changed.
  m_sync = std::make_unique<ControllerSync>(*m_link, m_map, m_backups);
  m_link->addObserver(m_sync.get());
  m_sync->changed = [this] { Q_EMIT syncChanged(); };

  // A fake port is not a QtSerialPort, so the cast yields null and no callback is set.
  if (auto* qt = qtPort()) {
    qt->onReceived = [this] { m_link->ComPortRxChar(m_port->bytesWaiting()); };
    qt->onClosedUnderneath = [this] { m_link->portClosedUnderneath(); };
  }
  if (auto* qt = qtGpsPort()) {
    qt->onReceived = [this] { m_link->gpsBytesReceived(); };
  }
  if (auto* timer = dynamic_cast<QtTimer*>(m_watchdog.get())) {
    timer->onTimeout = [this] { m_link->TimerConnectTimer(); };
  }
  if (auto* timer = dynamic_cast<QtTimer*>(m_quietTimer.get())) {
    timer->onTimeout = [this] { m_link->bootQuietElapsed(); };
  }
  // A GPS receiver whose adapter vanished is looked for again every two seconds while
  // connected; the watchdog cannot do it, since telemetry keeps it from ever firing.
  m_gpsKeeper = new QTimer(this);
  connect(m_gpsKeeper, &QTimer::timeout, this, [this] { m_link->keepGpsOpen(); });
  m_gpsKeeper->start(kGpsRetryMs);
  applyPortSettings();
}

// The sync leaves the link's observers first, because it is declared after the link and so is
// destroyed before it.
AppContext::~AppContext() {
  m_link->removeObserver(m_sync.get());
  if (m_port->isOpen()) {
    m_port->close();
  }
  if (m_gpsPort->isOpen()) {
    m_gpsPort->close();
  }
}

QtSerialPort* AppContext::qtPort() { return dynamic_cast<QtSerialPort*>(m_port.get()); }
QtSerialPort* AppContext::qtGpsPort() { return dynamic_cast<QtSerialPort*>(m_gpsPort.get()); }

void AppContext::setPortSettings(const SerialSettings& settings) {
  m_portSettings = settings;
  applyPortSettings();
  Q_EMIT portSettingsChanged();
}

void AppContext::setGpsSettings(const SerialSettings& settings) {
  m_gpsSettings = settings;
  applyPortSettings();
  Q_EMIT portSettingsChanged();
}

// This changes only what gets opened. No signal is emitted, so an override never reaches the
// settings saver.
void AppContext::setPortOverride(const QString& port, const QString& gpsPort) {
  m_portOverride = port;
  m_gpsOverride = gpsPort;
  applyPortSettings();
}

QString AppContext::effectivePortName() const {
  // An empty override means none: with no override and a stored "COM3", COM3 is used, while an
  // override of "COM9" would win.
  return m_portOverride.isEmpty() ? m_portSettings.portName : m_portOverride;
}

QString AppContext::effectiveGpsPortName() const {
  return m_gpsOverride.isEmpty() ? m_gpsSettings.portName : m_gpsOverride;
}

void AppContext::applyPortSettings() {
  if (auto* qt = qtPort()) {
    // A copy is changed, so the stored settings keep their own port name while the port gets the
    // effective one.
    SerialSettings s = m_portSettings;
    s.portName = effectivePortName();
    qt->setSettings(s);
  }
  if (auto* qt = qtGpsPort()) {
    SerialSettings s = m_gpsSettings;
    s.portName = effectiveGpsPortName();
    qt->setSettings(s);
  }
}

void AppContext::setOptions(const DisplayOptions& options) {
  m_options = options;
  m_link->setGpsOn(options.gpsOn);
  Q_EMIT optionsChanged();
}

}  // namespace zelt
