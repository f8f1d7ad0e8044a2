// The comparison of two full maps (every curve point and every parameter field differing, the
// worst case for the lists it builds) and of two equal ones, and the history's work for one
// step: the image copy an operation starts with and the step it records. The goal is a full
// diff well under a millisecond, so the comparison window recomputes it after every change.
#include <benchmark/benchmark.h>

#include "maps/map_diff.h"
#include "maps/map_history.h"

namespace {

using namespace zelt;

MapImage filled(double base) {
  MapImage map;
  for (int s = 0; s < kSlotCount; ++s)
    for (int p = 0; p < kPointCount; ++p)
      map.calibration().setValue(s, p, base + 0.5 * ((s * 7 + p * 3) % 120));
  for (std::size_t i = 0; i < kParamImageSize; ++i) map.params()[i] = static_cast<std::uint8_t>(base + i);
  return map;
}

void BM_DiffFullMapsAllDifferent(benchmark::State& state) {
  const MapImage a = filled(0);
  const MapImage b = filled(1);
  for (auto _ : state) {
    MapDifference diff = diffMaps(a, b);
    benchmark::DoNotOptimize(diff);
  }
  state.counters["points"] = static_cast<double>(diffMaps(a, b).points.size());
}
BENCHMARK(BM_DiffFullMapsAllDifferent)->Unit(benchmark::kMicrosecond);

void BM_DiffFullMapsEqual(benchmark::State& state) {
  const MapImage a = filled(0);
  const MapImage b = filled(0);
  for (auto _ : state) {
    MapDifference diff = diffMaps(a, b);
    benchmark::DoNotOptimize(diff);
  }
}
BENCHMARK(BM_DiffFullMapsEqual)->Unit(benchmark::kMicrosecond);

void BM_HistoryStepOfOnePoint(benchmark::State& state) {
  MapImage map = filled(0);
  MapHistoryRecorder recorder(map);
  double v = 0;
  std::size_t bytes = 0;
  for (auto _ : state) {
    recorder.rebase();
    map.calibration().setValue(3, 8, v += 0.5);
    MapChange change = recorder.record();
    bytes = change.memoryBytes();
    benchmark::DoNotOptimize(change);
  }
  state.counters["step_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_HistoryStepOfOnePoint)->Unit(benchmark::kMicrosecond);

void BM_HistoryUndoOfAWholeMap(benchmark::State& state) {
  MapImage map = filled(0);
  MapHistoryRecorder recorder(map);
  map = filled(1);
  MapChange change = recorder.record();
  for (auto _ : state) {
    recorder.apply(change);
  }
  state.counters["step_bytes"] = static_cast<double>(change.memoryBytes());
}
BENCHMARK(BM_HistoryUndoOfAWholeMap)->Unit(benchmark::kMicrosecond);

}  // namespace
