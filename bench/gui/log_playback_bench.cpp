// Costs of log playback on large files: the paused rebuild that a slider move triggers in a
// 1 GB log (41 record reads and one per-record update, wherever the slider lands), and the
// export of a log to CSV per record. The logs are sparse files in the temporary folder, removed
// at the end.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QSlider>
#include <QSpinBox>
#include <QTemporaryDir>
#include <memory>
#include <random>

#include "monitor/OnlineForm_f.h"
#include "shell/startup.h"

namespace {

using namespace zelt;

// A log without a calibration set of `records` records, all zero (sparse on disk).
QString sparseLog(const QTemporaryDir& dir, const QString& name, qint64 records) {
  const QString path = dir.filePath(name);
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly)) return {};
  QByteArray header("ZTFL008");
  header.append('\0');
  f.write(header);
  f.resize(8 + 104 * records);
  return path;
}

class Player {
 public:
  Player() {
    StartOptions options;
    options.dataDir = m_dir.path();
    options.splash = false;
    m_app = std::make_unique<Application>(options);
    form().beep = [](int, int) {};
    form().showMessage = [](const QString&) {};
    form().Speed->setValue(1);
  }
  TOnlineForm& form() { return *m_app->context().OnlineForm; }
  QTemporaryDir& dir() { return m_dir; }

 private:
  QTemporaryDir m_dir;
  std::unique_ptr<Application> m_app;
};

// 1 GB: about 10.3 million records.
constexpr qint64 kLargeRecords = (qint64{1} << 30) / 104;

void BM_PausedSliderMoveIn1GBLog(benchmark::State& state) {
  Player p;
  const QString path = sparseLog(p.dir(), QStringLiteral("large.zfl"), kLargeRecords);
  if (path.isEmpty() || !p.form().startPlayback(path)) {
    state.SkipWithError("cannot create the log");
    return;
  }
  p.form().playStepNow();
  p.form().PauseAExecute();
  std::mt19937 random(7);
  std::uniform_int_distribution<int> at(0, p.form().PacketSlider->maximum());
  for (auto _ : state) p.form().PacketSlider->setValue(at(random));
  p.form().StopAExecute();
  QFile::remove(path);
}
BENCHMARK(BM_PausedSliderMoveIn1GBLog)->Unit(benchmark::kMicrosecond);

void BM_ExportCsv(benchmark::State& state) {
  Player p;
  const qint64 records = state.range(0);
  const QString path = sparseLog(p.dir(), QStringLiteral("export.zfl"), records);
  const QString csv = p.dir().filePath(QStringLiteral("export.csv"));
  for (auto _ : state) {
    if (!p.form().exportCsv(path, csv)) state.SkipWithError("export failed");
  }
  state.SetItemsProcessed(state.iterations() * records);
  state.SetBytesProcessed(state.iterations() * records * 104);
  QFile::remove(path);
  QFile::remove(csv);
}
BENCHMARK(BM_ExportCsv)->Arg(100000)->Arg(kLargeRecords)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  initialiseApplication(app);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
