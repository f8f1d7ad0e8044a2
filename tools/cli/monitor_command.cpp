#include "monitor_command.h"

#include <QElapsedTimer>
#include <cstdio>

#include "commands.h"
#include "link_session.h"
#include "monitor/info_packet.h"
#include "monitor/log_writer.h"
#include "monitor/system_clock.h"

namespace zelt::cli {

void addMonitorOptions(QCommandLineParser& parser) {
  parser.addOption({"log", "Файл журнала.", "OUT.zfl"});
  parser.addOption({"records", "Остановиться после N записей.", "N"});
  parser.addOption({"seconds", "Остановиться через S секунд.", "S"});
  parser.addOption({"with-maps", "Сохранить в журнале калибровки."});
  parser.addOption({"gps", "Порт приёмника GPS: его скорость идёт в записи.", "PORT"});
}

int runMonitor(LinkSession& session, const QCommandLineParser& parser) {
  const QString path = parser.value("log");
  if (path.isEmpty()) {
    return fail("нужен --log OUT.zfl");
  }
  bool ok = true;
  const long long records = parser.isSet("records") ? parser.value("records").toLongLong(&ok) : 0;
  if (!ok || records < 0) return fail("неверное значение --records");
  const double seconds = parser.isSet("seconds") ? parser.value("seconds").toDouble(&ok) : 0;
  if (!ok || seconds < 0) return fail("неверное значение --seconds");
  if (records == 0 && seconds == 0) {
    return fail("укажите --records N или --seconds S");
  }

  auto& link = session.link();
  // The GPS receiver is opened by the link when it connects, as in the live window.
  QtSerialPort gps;
  if (parser.isSet("gps")) {
    SerialSettings settings;
    settings.portName = parser.value("gps");
    settings.baudRate = 4800;
    gps.setSettings(settings);
    gps.onReceived = [&link] { link.gpsBytesReceived(); };
    link.setGpsPort(&gps);
    link.setGpsOn(true);
  }
  struct GpsDetach {
    ControllerLink& link;
    ~GpsDetach() { link.setGpsPort(nullptr); }
  } detach{link};
  if (!session.connectAndIdentify()) {
    return fail(session.error());
  }
  // The log carries the controller's curves when asked, as the live window does with the map
  // window's set; they are read first so the log holds what the controller runs.
  if (parser.isSet("with-maps") && !session.readTables()) {
    return fail(session.error());
  }

  LogWriter writer;
  const auto created = writer.create(path.toStdString(), parser.isSet("with-maps") ? &session.map().calibration() : nullptr);
  if (!created.ok) {
    return fail(created.error);
  }
  SystemClock clock;
  TelemetryRecord record;
  TelemetryInputs inputs;
  std::string writeError;
  session.telemetryHook = [&](std::span<const std::uint8_t> packet) {
    if (!writeError.empty() || (records > 0 && static_cast<long long>(writer.recordCount()) >= records)) return;
    inputs.vehicleSpeed = link.gps().speedKmh();
    if (!InfoPacketProcess(packet, inputs, clock, record)) return;
    const auto appended = writer.append(record);
    if (!appended.ok) writeError = appended.error;
  };
  QElapsedTimer elapsed;
  elapsed.start();
  // Records keep coming while the link is up; a silent controller is identified again by the
  // watchdog, and recording goes on when it answers.
  const bool done = session.runUntil(
      [&] {
        if (!writeError.empty()) return true;
        if (records > 0 && static_cast<long long>(writer.recordCount()) >= records) return true;
        return seconds > 0 && elapsed.elapsed() >= static_cast<qint64>(seconds * 1000);
      },
      "телеметрии");
  session.telemetryHook = nullptr;
  writer.close();
  if (!writeError.empty()) return fail(writeError);
  if (!done) return fail(session.error());
  std::fprintf(stderr, "записей: %llu\n", static_cast<unsigned long long>(writer.recordCount()));
  return 0;
}

}  // namespace zelt::cli
