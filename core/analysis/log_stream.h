#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "util/bytes.h"

namespace zelt {

// The fields of a record that the analysis looks at, decoded straight from the record's bytes.
struct AnalysisSample {
  double seconds = 0;  // the record's timestamp in seconds (OLE date × 86400)
  float engineSpeed = 0;
  float loadPoint = 0;
  float coolantTemperature = 0;
  float supplyVoltage = 0;
  float vehicleSpeed = 0;
  float advanceAngle = 0;
  std::uint8_t flagByte = 0;
  std::uint8_t errorByte = 0;
  std::uint8_t modeByte = 0;

  [[nodiscard]] int workMode() const { return modeByte & 0x0F; }
};

// Decodes the fields above from one 104-byte record.
[[nodiscard]] AnalysisSample decodeAnalysisSample(const std::uint8_t* record);

// Reads a log (.zfl) from start to end in large blocks and hands out its records one at a time,
// so a log of any size costs a fixed amount of memory.
class LogStream {
 public:
  LogStream() = default;
  LogStream(const LogStream&) = delete;
  LogStream& operator=(const LogStream&) = delete;
  ~LogStream();

  // Checks the magic and the header as the player does; false with the user's message in
  // `error` when the file cannot be opened or is not a log.
  [[nodiscard]] bool open(const std::filesystem::path& path, std::string& error);
  void close();

  [[nodiscard]] bool hasCalibration() const { return !m_calibration.empty(); }
  // The embedded curve array image, empty when the log carries none.
  [[nodiscard]] const Bytes& calibrationImage() const { return m_calibration; }
  // Whole records in the file when it was opened.
  [[nodiscard]] std::int64_t recordCount() const { return m_count; }
  [[nodiscard]] std::uint64_t fileSize() const { return m_size; }

  // The next record's bytes (104 of them, valid until the next call), or null at the end of
  // the log or when the file can no longer be read (then `failed()` is true).
  [[nodiscard]] const std::uint8_t* next();
  [[nodiscard]] bool failed() const { return m_failed; }
  // Records handed out so far.
  [[nodiscard]] std::int64_t position() const { return m_position; }

 private:
  bool refill();

  std::FILE* m_file = nullptr;
  Bytes m_calibration;
  std::uint64_t m_size = 0;
  std::int64_t m_count = 0;
  std::int64_t m_position = 0;
  std::vector<std::uint8_t> m_buffer;
  std::size_t m_begin = 0;  // next unread byte in the buffer
  std::size_t m_end = 0;    // bytes held in the buffer
  bool m_failed = false;
};

}  // namespace zelt
