#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

namespace zelt {

// The built-in simulated controller of the demo: zelt-sim started beside the manager, its
// pseudo-terminals read from its first two lines of output.
class DemoSimulator {
 public:
  ~DemoSimulator();

  // Starts the simulator and waits for its port paths; false with a message when it cannot.
  bool start(const QStringList& extraArguments, QString& error);
  void stop();

  [[nodiscard]] const QString& port() const { return m_port; }
  [[nodiscard]] const QString& gpsPort() const { return m_gpsPort; }
  // The telemetry frames the simulator has handed to its port so far; -1 when it does not say.
  [[nodiscard]] long long telemetrySent();

  // zelt-sim beside the program, in the build tree, or on the PATH.
  [[nodiscard]] static QString findSimulator();

 private:
  QProcess m_process;
  QString m_port;
  QString m_gpsPort;
};

}  // namespace zelt
