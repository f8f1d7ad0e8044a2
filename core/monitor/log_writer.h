#pragma once

#include <cstdint>
#include <filesystem>

#include "maps/calibration_set.h"
#include "monitor/append_file.h"
#include "monitor/telemetry_record.h"

namespace zelt {

// Records a log (.zfl): the magic, the calibration flag, the curve array image when a
// calibration set is given, then one record per call to append(), each on disk at once.
class LogWriter {
 public:
  // `calibration` null writes the flag 0 and no image.
  [[nodiscard]] FileWriteResult create(const std::filesystem::path& path, const CalibrationSet* calibration);
  // After a failed append the log is closed and ends with the last whole record.
  [[nodiscard]] FileWriteResult append(const TelemetryRecord& record);
  void close() { m_file.close(); }
  [[nodiscard]] bool isOpen() const { return m_file.isOpen(); }
  [[nodiscard]] std::uint64_t recordCount() const { return m_records; }

 private:
  AppendFile m_file;
  std::uint64_t m_records = 0;
};

}  // namespace zelt
