// A timed run of the whole manager against the simulated controller, printing what it costs:
// the time from the process's start to the main window on the screen, then the process's own CPU
// time over a measuring period while the live window shows every dial at "Высокое" with the
// chart on, the records a second that arrived (and their share of the telemetry frames the
// simulator sent), and the resident memory along the way.
//
//   manager_load [--baud N] [--seconds S] [--report-every S] [--warm-up S] [--quality 0|1|2]
//                [--no-chart] [--chart-page] [--latency-ms N]
//   (--latency-ms: the simulator hands bytes over in bursts, as a USB serial adapter does)
//   (--seconds 0 measures the start-up only)
//
// Run it on a real display or under Xvfb (scripts/measure.sh does); the simulator's own CPU time
// is not counted.
#include <sys/resource.h>
#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <QTemporaryDir>
#include <QWindow>
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "link/SettingForm_f.h"
#include "monitor/OnlineFormAdd_f.h"
#include "monitor/OnlineForm_f.h"
#include "widgets/VDevice.h"
#include <qcustomplot.h>
#include "shell/MainForm_f.h"
#include "shell/startup.h"

namespace {

using namespace zelt;

// Seconds since this process was started by the kernel (10 ms resolution).
double secondsSinceProcessStart() {
  std::ifstream statFile("/proc/self/stat");
  std::string stat((std::istreambuf_iterator<char>(statFile)), std::istreambuf_iterator<char>());
  // Field 22 is the start time in clock ticks after boot; fields after the command's ")" are plain.
  std::istringstream rest(stat.substr(stat.rfind(')') + 2));
  std::string field;
  for (int i = 3; i <= 22 && rest >> field; ++i) {
  }
  const double started = std::stod(field) / static_cast<double>(::sysconf(_SC_CLK_TCK));
  std::ifstream uptimeFile("/proc/uptime");
  double uptime = 0;
  uptimeFile >> uptime;
  return uptime - started;
}

double cpuSeconds() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

long residentKb() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmRSS:", 0) == 0) {
      return std::stol(line.substr(6));
    }
  }
  return -1;
}

struct TelemetryCounter : LinkObserver {
  void onTelemetry(std::span<const std::uint8_t>) override { ++records; }
  long records = 0;
};

// Runs the event loop, as the program does, until `done` holds (checked every 20 ms) or the
// time limit passes.
void runEventsUntil(const std::function<bool()>& done, double limitSeconds) {
  QEventLoop loop;
  QTimer check;
  QElapsedTimer timer;
  timer.start();
  QObject::connect(&check, &QTimer::timeout, &loop, [&] {
    if (done() || timer.elapsed() >= static_cast<qint64>(limitSeconds * 1000)) {
      loop.quit();
    }
  });
  check.start(20);
  loop.exec();
}

double argument(const QStringList& args, const QString& name, double fallback) {
  const qsizetype at = args.indexOf(name);
  return at >= 0 && at + 1 < args.size() ? args[at + 1].toDouble() : fallback;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication qapp(argc, argv);
  initialiseApplication(qapp);
  const QStringList args = QCoreApplication::arguments();
  const int baud = static_cast<int>(argument(args, QStringLiteral("--baud"), 115200));
  const double seconds = argument(args, QStringLiteral("--seconds"), 30);
  const double reportEvery = argument(args, QStringLiteral("--report-every"), 0);
  const double warmUp = argument(args, QStringLiteral("--warm-up"), 5);
  const int quality = static_cast<int>(argument(args, QStringLiteral("--quality"), 2));
  const bool noChart = args.contains(QStringLiteral("--no-chart"));
  const bool chartPage = args.contains(QStringLiteral("--chart-page"));
  const double latencyMs = argument(args, QStringLiteral("--latency-ms"), 0);

  QTemporaryDir dataDir;
  StartOptions options;
  options.dataDir = dataDir.path();
  options.demo = true;
  options.splash = false;
  // The line full of telemetry: a 26-byte frame after another (37 a second at 9600 baud).
  const int recordsPerSecond = std::max(1, baud / 10 / 26);
  options.simulatorArguments = {QStringLiteral("--baud"), QString::number(baud), QStringLiteral("--no-gps"),
                                QStringLiteral("--telemetry-hz"), QString::number(recordsPerSecond),
                                QStringLiteral("--latency-ms"), QString::number(latencyMs)};
  Application program(options);
  AppContext& app = program.context();
  program.start();
  // Exposed: on the screen and painted.
  QEventLoop exposed;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, &exposed, [&] {
    if (app.Main->windowHandle() != nullptr && app.Main->windowHandle()->isExposed()) {
      exposed.quit();
    }
  });
  poll.start(1);
  exposed.exec();
  poll.stop();
  std::printf("start-up to the main window: %.0f ms\n", secondsSinceProcessStart() * 1000);
  if (!program.demoError().isEmpty()) {
    std::fprintf(stderr, "%s\n", program.demoError().toLocal8Bit().constData());
    return 1;
  }
  if (seconds <= 0) {
    return 0;  // the start-up only
  }

  // As the user sets them, on the settings window that owns these options.
  app.SettingForm->VisualDevice->setCurrentIndex(std::clamp(quality, 0, 2));  // 2 "Высокое"
  app.SettingForm->NoGraph->setChecked(noChart);
  // The dials' page or the chart's page of the live window, and the window of the extra dials.
  app.OnlineForm->show();
  app.OnlineForm->PageControl->setCurrentWidget(chartPage ? app.OnlineForm->Extras : app.OnlineForm->Pribor);
  app.OnlineFormAdd->show();
  TelemetryCounter counter;
  app.link().addObserver(&counter);

  // Connected, the demo's first read done, the stream running.
  runEventsUntil([&] { return app.link().identified() && app.link().expectedReply() == 1 && counter.records > 0; },
                 120);
  if (!app.link().identified()) {
    std::fprintf(stderr, "the simulated controller did not answer\n");
    return 1;
  }
  runEventsUntil([] { return false; }, warmUp);
  if (!(chartPage ? app.OnlineForm->GraphOnline->isVisible() : app.OnlineForm->dials().first()->isVisible())) {
    std::fprintf(stderr, "the live window's page is not on the screen\n");
    return 1;
  }
  if (app.options().visualDevice != std::clamp(quality, 0, 2) || app.options().noGraph != noChart) {
    std::fprintf(stderr, "the display options did not take\n");
    return 1;
  }

  static const char* const kQualities[] = {"Низкое", "Среднее", "Высокое"};
  std::printf("at %d baud%s, every dial at \"%s\", chart %s, %s page shown, %.0f s:\n", baud,
              latencyMs > 0 ? QStringLiteral(" in bursts %1 ms apart").arg(latencyMs).toUtf8().constData() : "",
              kQualities[std::clamp(quality, 0, 2)], noChart ? "off" : "on", chartPage ? "chart" : "dials", seconds);
  DemoSimulator* simulator = program.demoSimulator();
  const long long sentStart = simulator != nullptr ? simulator->telemetrySent() : -1;
  const double cpuStart = cpuSeconds();
  const long recordsStart = counter.records;
  QElapsedTimer wall;
  wall.start();
  double nextReport = reportEvery;
  runEventsUntil(
      [&] {
        const double now = static_cast<double>(wall.elapsed()) / 1000;
        if (reportEvery > 0 && now >= nextReport) {
          std::printf("  %5.0f s: resident %ld MB, CPU %.1f %% of one core so far\n", now, residentKb() / 1024,
                      100 * (cpuSeconds() - cpuStart) / now);
          std::fflush(stdout);
          nextReport += reportEvery;
        }
        return now >= seconds;
      },
      seconds + 1);
  const double elapsed = static_cast<double>(wall.elapsed()) / 1000;
  const double cpu = cpuSeconds() - cpuStart;
  const long recordsTaken = counter.records - recordsStart;
  const long long sentEnd = simulator != nullptr ? simulator->telemetrySent() : -1;
  std::printf("  CPU %.1f %% of one core (%.2f s in %.1f s), %.0f records a second, resident %ld MB\n",
              100 * cpu / elapsed, cpu, elapsed, static_cast<double>(counter.records - recordsStart) / elapsed,
              residentKb() / 1024);
  if (sentStart >= 0 && sentEnd > sentStart) {
    const auto sent = static_cast<double>(sentEnd - sentStart);
    std::printf("  records taken: %ld of %.0f telemetry frames the simulator sent (%.2f %%)\n", recordsTaken,
                sent, 100 * static_cast<double>(recordsTaken) / sent);
  }
  app.link().removeObserver(&counter);
  return 0;
}
