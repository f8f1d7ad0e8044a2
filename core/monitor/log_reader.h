#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "monitor/random_access_file.h"
#include "monitor/telemetry_record.h"
#include "util/bytes.h"

namespace zelt {

struct LogOpenResult {
  bool ok = false;
  std::string error;  // the message for the user; empty on success
};

// Reads a log (.zfl) record by record at any position; the file stays open until close().
class LogReader {
 public:
  // Checks the magic and the header. Refused with "Формат данных не соответствует версии
  // программы." when the magic differs, the flag byte is missing, or the flag promises a
  // calibration set that the file is too short to hold.
  [[nodiscard]] LogOpenResult open(const std::filesystem::path& path);
  void close();
  [[nodiscard]] bool isOpen() const { return m_file.isOpen(); }

  [[nodiscard]] bool hasCalibration() const { return !m_calibration.empty(); }
  // The embedded curve array image (45144 bytes), empty when the log carries none.
  [[nodiscard]] const Bytes& calibrationImage() const { return m_calibration; }
  [[nodiscard]] std::uint64_t headerSize() const { return m_headerSize; }
  // Whole records in the file when it was opened.
  [[nodiscard]] std::int64_t recordCount() const { return m_count; }

  // Reads record `index` (0 = oldest); false when it lies outside the file or cannot be read.
  [[nodiscard]] bool readRecord(std::int64_t index, TelemetryRecord& record);

 private:
  RandomAccessFile m_file;
  Bytes m_calibration;
  std::uint64_t m_headerSize = 0;
  std::int64_t m_count = 0;
};

}  // namespace zelt
