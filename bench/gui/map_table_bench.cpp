// An operation over a whole 16 × 27 characteristic and the redraw that follows it: the table
// (every cell painted into an image, as the screen would get it) and the surface's data rows.
// The goal is one frame, 16 ms.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QPainter>
#include <QTableView>
#include <memory>

#include "maps/map_table.h"
#include "maps/uoz_surface.h"
#include "maps/uoz_table_model.h"

namespace zelt {
namespace {

// Every point k of each of the 16 rows n gets 5 + n + k × 0.5, so the values differ across rows
// and columns and an operation has something to change; for example, n = 2 and k = 4 give 9.
void fillCharacteristic(CalibrationSet& set) {
  for (int n = 1; n <= 16; ++n)
    for (int k = 0; k < kPointCount; ++k) set.setValue(CalibrationSet::slotOf(0, n), k, 5 + n + k * 0.5);
}

// Each iteration times the whole redraw: the operation over the whole table, the model's notice,
// painting the view into an image, and building the surface's rows.
void BM_WholeTableOperationAndRedraw(benchmark::State& state) {
  const auto operation = static_cast<TableOperation>(state.range(0));
  CalibrationSet set;
  fillCharacteristic(set);
  UOZTableModel model(set);
  model.show(0, 0);
  QTableView view;
  view.setModel(&model);
  view.horizontalHeader()->setDefaultSectionSize(46);
  view.verticalHeader()->setDefaultSectionSize(24);
  view.resize(1320, 440);
  // The image is made once, outside the loop, so its allocation is not timed; each frame paints
  // over it.
  QImage frame(view.size(), QImage::Format_ARGB32_Premultiplied);
  bool up = true;
  for (auto _ : state) {
    MapTable& table = model.table();
    // The argument alternates between +0.5 and −0.5, so repeated Add steps swing the values back
    // and forth instead of drifting.
    const TableEdit edit = applyTableOperation(table, table.whole(), operation, up ? 0.5 : -0.5);
    benchmark::DoNotOptimize(edit.changedCells);
    up = !up;
    // This has to come before `render` so the painted cells show the values just changed.
    model.valuesChanged();
    QPainter painter(&frame);
    view.render(&painter);
    painter.end();
    // The caller owns both the array and its rows: the rows are deleted one by one, and the array
    // goes when `rows` leaves scope.
    std::unique_ptr<QSurfaceDataArray> rows(surfaceRows(table));
    benchmark::DoNotOptimize(rows->size());
    for (QSurfaceDataRow* row : *rows) delete row;
  }
}
BENCHMARK(BM_WholeTableOperationAndRedraw)
    ->Arg(static_cast<int>(TableOperation::Add))
    ->Arg(static_cast<int>(TableOperation::InterpolateBoth))
    ->Arg(static_cast<int>(TableOperation::Smooth))
    ->Unit(benchmark::kMillisecond);

// Times the smoothing with no model and no painting, so it can be compared with the Smooth case
// above.
void BM_WholeTableOperationOnly(benchmark::State& state) {
  CalibrationSet set;
  fillCharacteristic(set);
  MapTable table(set, 0, 0);
  for (auto _ : state) {
    const TableEdit edit = applyTableOperation(table, table.whole(), TableOperation::Smooth);
    benchmark::DoNotOptimize(edit.changedCells);
  }
}
BENCHMARK(BM_WholeTableOperationOnly)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace zelt

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
