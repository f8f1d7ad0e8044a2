/*
 * Opens a log, checks the magic and the calibration flag byte, keeps any embedded curve array
 * image and counts the whole records once. readRecord then reads any record by its offset.
 */
#include "monitor/log_reader.h"

#include <algorithm>
#include <array>

#include "monitor/log_format.h"
#include "text/monitor_texts.h"

namespace zelt {
namespace {

LogOpenResult refused() {
  return {false, std::string(kLogFormatMismatch)};
}

}  // namespace

LogOpenResult LogReader::open(const std::filesystem::path& path) {
  // Closing first means a failed open leaves an empty reader, with no image or count left from an
  // earlier file.
  close();
  std::string why;
  if (!m_file.open(path, why)) {
    return {false, std::string(kLogOpenFailedPrefix) + "\"" + path.string() + "\": " + why};
  }
  // The byte after the magic holds the flag, so a file holding only the magic fails this read and
  // is refused.
  std::array<std::uint8_t, kLogMagicSize + 1> start{};
  if (!m_file.readAt(0, start) || !startsWithLogMagic(start)) {
    close();
    return refused();
  }
  // Any non-zero flag means a calibration set follows.
  if (start[kLogMagicSize] != 0) {
    Bytes image(kCurveArrayImageSize);
    if (!m_file.readAt(kLogMagicSize + 1, image)) {
      close();
      return refused();
    }
    m_calibration = std::move(image);
    m_headerSize = kLogHeaderWithCalibration;
  } else {
    m_headerSize = kLogHeaderWithoutCalibration;
  }
  m_count = static_cast<std::int64_t>(logRecordCount(m_file.size(), m_headerSize));
  return {true, {}};
}

void LogReader::close() {
  m_file.close();
  m_calibration.clear();
  m_headerSize = 0;
  m_count = 0;
}

bool LogReader::readRecord(std::int64_t index, TelemetryRecord& record) {
  // The count is fixed when the file is opened. A file that has shrunk since then fails at readAt
  // instead.
  if (index < 0 || index >= m_count) {
    return false;
  }
  TelemetryRecordBytes bytes{};
  if (!m_file.readAt(logRecordOffset(m_headerSize, static_cast<std::uint64_t>(index)), bytes)) {
    return false;
  }
  record = TelemetryRecord::fromBytes(bytes);
  return true;
}

}  // namespace zelt
