/*
 * Opens an oscillogram after checking only the magic, then counts its two-byte samples, which
 * begin right after the magic with no further header.
 */
#include "monitor/oscillogram_reader.h"

#include <algorithm>
#include <array>

#include "monitor/log_format.h"
#include "text/monitor_texts.h"

namespace zelt {

LogOpenResult OscillogramReader::open(const std::filesystem::path& path) {
  close();
  std::string why;
  if (!m_file.open(path, why)) {
    return {false, std::string(kLogOpenFailedPrefix) + "\"" + path.string() + "\": " + why};
  }
  std::array<std::uint8_t, kLogMagicSize> magic{};
  if (!m_file.readAt(0, magic) || !startsWithLogMagic(magic)) {
    close();
    return {false, std::string(kLogFormatMismatch)};
  }
  // An odd trailing byte is not counted. A 12-byte file has 5 bytes after the magic, which makes 2
  // samples.
  m_count = static_cast<std::int64_t>(oscillogramSampleCount(m_file.size()));
  return {true, {}};
}

void OscillogramReader::close() {
  m_file.close();
  m_count = 0;
}

bool OscillogramReader::readSample(std::int64_t index, std::uint8_t& sample) {
  if (index < 0 || index >= m_count) {
    return false;
  }
  std::array<std::uint8_t, kOscillogramSampleSize> bytes{};
  if (!m_file.readAt(oscillogramSampleOffset(static_cast<std::uint64_t>(index)), bytes)) {
    return false;
  }
  // Out-of-range indexes and short reads return before this line, leaving `sample` unchanged.
  sample = bytes[1];
  return true;
}

}  // namespace zelt
