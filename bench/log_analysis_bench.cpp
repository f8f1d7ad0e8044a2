// The log analysis over 1 GB of logs (about 10.3 million records): where the engine ran and the
// acceleration runs, read from start to end in blocks. The log is made once in the temporary
// folder from a synthetic drive (stop, idle, pulls through the gears with a GPS speed, overrun)
// and removed at the end; it is read from the page cache, as right after a recording.
// ZELT_BENCH_LOG_MB sets another size.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "analysis/log_analysis.h"
#include "monitor/telemetry_record.h"

namespace {

using namespace zelt;

std::uint64_t logBytes() {
  const char* mb = std::getenv("ZELT_BENCH_LOG_MB");
  return static_cast<std::uint64_t>(mb != nullptr ? std::atoi(mb) : 1024) << 20;
}

// One record of a 60-second drive cycle at 400 records a second.
TelemetryRecord driveRecord(std::uint64_t i) {
  const double t = static_cast<double>(i) * 0.0025;
  const double c = std::fmod(t, 60.0);
  TelemetryRecord r;
  r.timestamp = 46369.0 + t / 86400.0;
  r.coolantTemperature = 85;
  r.supplyVoltage = 14.1F;
  if (c < 3) {
    r.modeByte = 0;
  } else if (c < 15) {
    r.modeByte = 2;
    r.engineSpeed = static_cast<float>(850 + 20 * std::sin(t));
    r.loadPoint = 3;
  } else if (c < 45) {
    r.modeByte = 3;
    const double g = std::fmod(c - 15, 10.0);
    r.engineSpeed = static_cast<float>(1800 + 400 * g);
    r.loadPoint = static_cast<float>(std::min(16.9, 4 + c - 15));
    r.vehicleSpeed = static_cast<float>((c - 15) * 4);
    r.flagByte = static_cast<std::uint8_t>((i / 4'000'000) & 3);
  } else {
    r.modeByte = 3;
    r.engineSpeed = static_cast<float>(std::max(1000.0, 5800 - (c - 45) * 300));
    r.loadPoint = 1;
    r.vehicleSpeed = static_cast<float>(std::max(0.0, 120 - (c - 45) * 9));
  }
  r.advanceAngle = static_cast<float>(10 + r.engineSpeed / 250 - r.loadPoint * 0.5);
  return r;
}

std::filesystem::path makeLog() {
  const auto path =
      std::filesystem::temp_directory_path() / ("zelt-analysis-bench-" + std::to_string(::getpid()) + ".zfl");
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return {};
  std::fwrite("ZTFL008\0", 1, 8, f);
  const std::uint64_t records = logBytes() / kTelemetryRecordSize;
  std::vector<std::uint8_t> block;
  block.reserve(1 << 20);
  for (std::uint64_t i = 0; i < records; ++i) {
    const auto bytes = driveRecord(i).toBytes();
    block.insert(block.end(), bytes.begin(), bytes.end());
    if (block.size() >= (1u << 20) - kTelemetryRecordSize) {
      std::fwrite(block.data(), 1, block.size(), f);
      block.clear();
    }
  }
  std::fwrite(block.data(), 1, block.size(), f);
  std::fclose(f);
  return path;
}

void BM_AnalyzeLogs(benchmark::State& state) {
  const auto path = makeLog();
  if (path.empty()) {
    state.SkipWithError("cannot write the log");
    return;
  }
  std::size_t runs = 0;
  for (auto _ : state) {
    const auto result = analyzeLogs({path});
    runs = result.runs.size();
    benchmark::DoNotOptimize(result.grid.totalRecords());
  }
  state.counters["runs"] = static_cast<double>(runs);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * std::filesystem::file_size(path)));
  std::filesystem::remove(path);
}
BENCHMARK(BM_AnalyzeLogs)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
