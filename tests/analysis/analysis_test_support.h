#pragma once

#include <unistd.h>
#include <atomic>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "maps/calibration_set.h"
#include "monitor/log_writer.h"
#include "monitor/telemetry_record.h"

namespace zelt {

// A folder of its own per test, removed afterwards.
class AnalysisFolder {
 public:
  AnalysisFolder() {
    static std::atomic<int> counter{0};
    m_path = std::filesystem::temp_directory_path() /
             ("zelt-analysis-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    std::filesystem::remove_all(m_path);
    std::filesystem::create_directories(m_path);
  }
  ~AnalysisFolder() {
    std::error_code ec;
    std::filesystem::remove_all(m_path, ec);
  }
  [[nodiscard]] std::filesystem::path operator/(const std::string& name) const { return m_path / name; }

 private:
  std::filesystem::path m_path;
};

// 13 December 2026, 10:00 as an OLE date; records are stamped from here.
inline constexpr double kDay = 46369.0 + 10.0 / 24.0;

// A running record at `seconds` after the start of the log.
inline TelemetryRecord runningRecord(double seconds, float rpm, float load, float advance) {
  TelemetryRecord r;
  r.timestamp = kDay + seconds / 86400.0;
  r.engineSpeed = rpm;
  r.loadPoint = load;
  r.advanceAngle = advance;
  r.modeByte = 3;
  r.coolantTemperature = 80;
  r.supplyVoltage = 14;
  return r;
}

// Writes the records as a log, with the calibration set when one is given.
inline void writeLog(const std::filesystem::path& path, const std::vector<TelemetryRecord>& records,
                     const CalibrationSet* calibration = nullptr) {
  LogWriter writer;
  if (!writer.create(path, calibration).ok) throw std::runtime_error("cannot create " + path.string());
  for (const auto& r : records) {
    if (!writer.append(r).ok) throw std::runtime_error("cannot write " + path.string());
  }
  writer.close();
}

}  // namespace zelt
