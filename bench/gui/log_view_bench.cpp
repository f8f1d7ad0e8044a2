// Costs of the log viewer on a large log: opening it (the one pass that builds the overview), a
// view of it at several zooms, and a whole frame of the viewer window (the view, the charts'
// data and a replot) while zooming and panning. The log, 1 GB unless ZELT_BENCH_LOG_MB says
// otherwise, is written into a temporary folder of its own and removed at the end.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "analysis/log_overview.h"
#include "monitor/LogViewForm_f.h"
#include "monitor/telemetry_record.h"
#include "shell/startup.h"

namespace {

using namespace zelt;

std::unique_ptr<QTemporaryDir> g_dir;
QString g_log;

// A drive of 20 records a second: the engine speed swings, with a label now and then and a gap
// every hour. Written a block at a time, so the memory used stays small.
QString writeDrive(const QString& path, std::int64_t megabytes) {
  std::FILE* f = std::fopen(path.toLocal8Bit().constData(), "wb");
  if (f == nullptr) return {};
  std::fwrite("ZTFL008\0", 1, 8, f);
  const std::int64_t records = megabytes * 1024 * 1024 / static_cast<std::int64_t>(kTelemetryRecordSize);
  std::vector<std::uint8_t> block;
  block.reserve(4096 * kTelemetryRecordSize);
  const double day = 46369.0;
  for (std::int64_t i = 0; i < records; ++i) {
    TelemetryRecord r;
    const double seconds = 0.05 * static_cast<double>(i) + static_cast<double>(i / 72'000) * 30.0;
    r.timestamp = day + seconds / 86400.0;
    r.engineSpeed = 900.0F + static_cast<float>((i * 37) % 5000);
    r.advanceAngle = 10.0F + static_cast<float>(i % 300) * 0.1F;
    r.loadPoint = 1.0F + static_cast<float>(i % 256) * 0.0625F;
    r.coolantTemperature = 80;
    r.supplyVoltage = 14.1F;
    r.vehicleSpeed = static_cast<float>(i % 1200) * 0.1F;
    r.modeByte = 3;
    r.labelCount = static_cast<std::int32_t>(i / 100'000);
    const auto bytes = r.toBytes();
    block.insert(block.end(), bytes.begin(), bytes.end());
    if (block.size() >= 4096 * kTelemetryRecordSize) {
      std::fwrite(block.data(), 1, block.size(), f);
      block.clear();
    }
  }
  std::fwrite(block.data(), 1, block.size(), f);
  std::fclose(f);
  return path;
}

void BM_OpenLargeLog(benchmark::State& state) {
  for (auto _ : state) {
    LogOverview log;
    std::string error;
    if (!log.open(g_log.toStdString(), error)) state.SkipWithError(error.c_str());
    benchmark::DoNotOptimize(log.recordCount());
    state.counters["records"] = static_cast<double>(log.recordCount());
    state.counters["levels"] = log.levels();
  }
}
BENCHMARK(BM_OpenLargeLog)->Unit(benchmark::kMillisecond)->Iterations(3);

// One view of 1600 columns; the argument is the window's width in seconds (0: the whole log).
void BM_ViewOfLargeLog(benchmark::State& state) {
  LogOverview log;
  std::string error;
  if (!log.open(g_log.toStdString(), error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  const double width = state.range(0) == 0 ? log.duration() : static_cast<double>(state.range(0));
  double start = 0;
  for (auto _ : state) {
    const OverviewView view = log.view(start, start + width, 1600);
    benchmark::DoNotOptimize(view.channels[0].x.data());
    start += width * 0.1;  // pan on, so nothing is read twice from the same place
    if (start + width > log.duration()) start = 0;
  }
}
BENCHMARK(BM_ViewOfLargeLog)->Arg(0)->Arg(3600)->Arg(60)->Arg(5)->Unit(benchmark::kMillisecond);

// A whole frame of the window: zoom in or out by a wheel step, or pan, then refresh and replot.
void BM_ViewerFrame(benchmark::State& state) {
  QTemporaryDir data;
  StartOptions options;
  options.dataDir = data.path();
  options.splash = false;
  Application app(options);
  TLogViewForm* viewer = openLogViewer(app.context());
  viewer->resize(1600, 900);
  bool done = false;
  viewer->openLogs({g_log}, [&] { done = true; });
  while (!done) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
  const double whole = viewer->current()->duration();
  int step = 0;
  for (auto _ : state) {
    const double x0 = viewer->viewStart();
    const double x1 = viewer->viewEnd();
    const double w = x1 - x0;
    switch (step++ % 4) {
      case 0: viewer->setView(x0 + w * 0.1, x1 - w * 0.1); break;
      case 1: viewer->setView(x0 + w * 0.05, x1 + w * 0.05); break;
      case 2: viewer->setView(x0 + w * 0.02, x1 - w * 0.02); break;
      default: viewer->setView(x0 - w * 0.03, x1 - w * 0.03); break;
    }
    if (viewer->viewEnd() - viewer->viewStart() < 2) viewer->setView(0, whole);
    viewer->redrawNow();
  }
  state.counters["fps"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  viewer->close();
}
BENCHMARK(BM_ViewerFrame)->Unit(benchmark::kMillisecond)->Iterations(200);

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM",
          qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
  QApplication app(argc, argv);
  g_dir = std::make_unique<QTemporaryDir>();
  const char* mb = std::getenv("ZELT_BENCH_LOG_MB");
  g_log = writeDrive(g_dir->filePath(QStringLiteral("drive.zfl")), mb != nullptr ? std::atoll(mb) : 1024);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  g_dir.reset();
  return 0;
}
