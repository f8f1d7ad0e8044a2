// Costs of the live display: one dial picture drawn from scratch at each quality, a `Position`
// change that only moves the needle, and the per-record update of the live window with all dials
// at "Высокое" (alone, and with one frame of every picture brought up to date). A 115200-baud line
// brings about 440 records a second; the update runs for every record, pictures at most 50 times
// a second.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTemporaryDir>
#include <memory>

#include "monitor/OnlineFormAdd_f.h"
#include "monitor/OnlineForm_f.h"
#include "shell/startup.h"
#include "widgets/VDevice.h"

namespace {

using namespace zelt;

void liveDial(TA3nalogGauge& d, TAntialiased quality) {
  using O = TFaceOption;
  d.resize(155, 155);
  d.setCaption(QStringLiteral("RPMх100"));
  d.setCaptionD(QStringLiteral("об/мин"));
  d.setPosScale(100);
  d.setScale(195);
  d.setIndMaximum(185);
  d.setIndMinimum(180);
  d.setNumberMainTicks(13);
  d.setAngle(280);
  d.setMargin(15);
  d.setArrowWidth(3);
  d.setCenterRadius(3);
  d.setCircleRadius(2);
  d.setLengthMainTicks(10);
  d.setLengthSubTicks(5);
  d.setFaceOptions({O::ShowCircles, O::ShowMainTicks, O::ShowIndicatorMin, O::ShowIndicatorMid,
                    O::ShowIndicatorMax, O::ShowValues, O::ShowCenter, O::ShowFrame, O::Show3D,
                    O::ShowCaption});
  d.setAntiAliased(quality);
}

// The whole picture: a change of the scale makes every layer anew.
void BM_DialFullRepaint(benchmark::State& state) {
  TA3nalogGauge d;
  liveDial(d, static_cast<TAntialiased>(state.range(0)));
  bool flip = false;
  for (auto _ : state) {
    d.setScale(flip ? 195 : 196);
    flip = !flip;
    benchmark::DoNotOptimize(d.picture().constBits());
  }
  state.SetLabel(std::to_string(drawingFactor(static_cast<TAntialiased>(state.range(0)))) + "x");
}
BENCHMARK(BM_DialFullRepaint)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);

// A new value: readout, needle and the reduction over the cached scale.
void BM_DialPositionOnly(benchmark::State& state) {
  TA3nalogGauge d;
  liveDial(d, static_cast<TAntialiased>(state.range(0)));
  (void)d.picture();
  float v = 800;
  for (auto _ : state) {
    v = v >= 9000 ? 800 : v + 37;
    d.setPosition(v);
    benchmark::DoNotOptimize(d.picture().constBits());
  }
  state.counters["scale_rebuilds"] = static_cast<double>(d.scaleCacheBuilds());
}
BENCHMARK(BM_DialPositionOnly)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);

class LiveWindow {
 public:
  LiveWindow() {
    StartOptions options;
    options.dataDir = m_dir.path();
    options.splash = false;
    m_app = std::make_unique<Application>(options);
    DisplayOptions o = m_app->context().options();
    o.visualDevice = 2;  // "Высокое"
    m_app->context().setOptions(o);
    form().beep = [](int, int) {};
  }
  TOnlineForm& form() { return *m_app->context().OnlineForm; }
  // A record whose values change every time, so that every dial and series moves.
  void nextRecord() {
    ++m_n;
    TelemetryRecord& r = form().online().record();
    r.engineSpeed = static_cast<float>(800 + (m_n * 37) % 6000);
    r.advanceAngle = static_cast<float>((m_n * 3) % 40) + 0.5F;
    r.loadPoint = 1 + static_cast<float>(m_n % 15);
    r.manifoldPressure = static_cast<float>(20 + m_n % 80);
    r.coolantTemperature = static_cast<float>(m_n % 90);
    r.supplyVoltage = 12 + static_cast<float>(m_n % 20) / 10;
    r.knockLevel = static_cast<float>(m_n % 50);
    r.mapSensorVoltage = static_cast<float>(m_n % 50) / 10;
    r.timestamp = 45000.0 + static_cast<double>(m_n) / 86400.0 / 440.0 * 10;
    r.errorByte = static_cast<std::uint8_t>(m_n % 3);
  }

 private:
  QTemporaryDir m_dir;
  std::unique_ptr<Application> m_app;
  int m_n = 0;
};

// The per-record work: history, dials' values, lamps, counters, series data and time labels.
void BM_ShowOnlineData_High(benchmark::State& state) {
  LiveWindow w;
  for (auto _ : state) {
    w.nextRecord();
    w.form().ShowOnlineData();
  }
}
BENCHMARK(BM_ShowOnlineData_High)->Unit(benchmark::kMicrosecond);

// One record and one frame: the eight dials' and two extra dials' pictures and the chart replot.
void BM_ShowOnlineDataAndFrame_High(benchmark::State& state) {
  LiveWindow w;
  TOnlineForm& form = w.form();
  for (auto _ : state) {
    w.nextRecord();
    form.ShowOnlineData();
    for (TA3nalogGauge* d : form.dials()) benchmark::DoNotOptimize(d->picture().constBits());
    form.flushChart();
  }
}
BENCHMARK(BM_ShowOnlineDataAndFrame_High)->Unit(benchmark::kMicrosecond);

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
