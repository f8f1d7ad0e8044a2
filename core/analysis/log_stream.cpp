/*
 * Reads a log file's records in fixed-size blocks and hands them out one at a time, and decodes a
 * record's analysis fields. `open` checks the magic, reads the calibration image when the byte
 * after the magic is nonzero, works out the record count from the file size and header size, and
 * sizes the buffer. `next` serves records from the buffer and calls `refill` only when the buffer
 * is used up. `close` resets every field, so one stream can be reopened.
 */
#include "analysis/log_stream.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>
#include <system_error>

#include "maps/calibration_set.h"
#include "monitor/log_format.h"
#include "text/monitor_texts.h"

namespace zelt {
namespace {

// Records per block read: about 4 MiB, whole records only.
constexpr std::size_t kBlockRecords = 40'000;

// Builds the value byte by byte as little-endian, so the result does not depend on the host's byte
// order or on the pointer's alignment.
std::uint32_t u32At(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

float f32At(const std::uint8_t* p) {
  return std::bit_cast<float>(u32At(p));
}

// The low word comes first: eight little-endian bytes are joined and then reinterpreted as a
// double.
double f64At(const std::uint8_t* p) {
  const std::uint64_t v = static_cast<std::uint64_t>(u32At(p)) | static_cast<std::uint64_t>(u32At(p + 4))
                                                                     << 32;
  return std::bit_cast<double>(v);
}

}  // namespace

AnalysisSample decodeAnalysisSample(const std::uint8_t* r) {
  AnalysisSample s;
  s.engineSpeed = f32At(r + 0);
  s.loadPoint = f32At(r + 8);
  s.coolantTemperature = f32At(r + 12);
  s.supplyVoltage = f32At(r + 24);
  s.vehicleSpeed = f32At(r + 28);
  s.advanceAngle = f32At(r + 32);
  s.flagByte = r[72];
  s.errorByte = r[73];
  s.modeByte = r[75];
  // The stored time counts days, so multiplying by 86400 gives seconds; 0.5 becomes 43200.
  s.seconds = f64At(r + 80) * 86400.0;
  return s;
}

LogStream::~LogStream() {
  close();
}

bool LogStream::open(const std::filesystem::path& path, std::string& error) {
  // Closing first clears a previous file's calibration, count and failure state before the new
  // file is read.
  close();
  m_file = std::fopen(path.c_str(), "rb");
  if (m_file == nullptr) {
    error = std::string(kLogOpenFailedPrefix) + "\"" + path.string() +
            "\": " + std::generic_category().message(errno);
    return false;
  }
  std::error_code ec;
  m_size = std::filesystem::file_size(path, ec);
  // Reads one byte past the magic; a nonzero byte there means a calibration image of
  // `kCurveArrayImageSize` bytes follows.
  std::uint8_t start[kLogMagicSize + 1] = {};
  if (ec || std::fread(start, 1, sizeof start, m_file) != sizeof start ||
      std::memcmp(start, kLogMagic.data(), kLogMagicSize) != 0) {
    close();
    error = kLogFormatMismatch;
    return false;
  }
  // The header size decides where the records start, and so how many whole records
  // `logRecordCount` finds in the file size.
  std::uint64_t header = kLogHeaderWithoutCalibration;
  if (start[kLogMagicSize] != 0) {
    Bytes image(kCurveArrayImageSize);
    if (std::fread(image.data(), 1, image.size(), m_file) != image.size()) {
      close();
      error = kLogFormatMismatch;
      return false;
    }
    m_calibration = std::move(image);
    header = kLogHeaderWithCalibration;
  }
  m_count = static_cast<std::int64_t>(logRecordCount(m_size, header));
  // A small log needs no more than its own size.
  m_buffer.resize(static_cast<std::size_t>(std::min<std::int64_t>(m_count, kBlockRecords)) *
                  kTelemetryRecordSize);
  return true;
}

void LogStream::close() {
  if (m_file != nullptr) {
    std::fclose(m_file);
    m_file = nullptr;
  }
  m_calibration.clear();
  m_size = 0;
  m_count = 0;
  m_position = 0;
  m_begin = m_end = 0;
  m_failed = false;
}

bool LogStream::refill() {
  // At most `kBlockRecords` records are requested, and never more than remain, so the buffer sized
  // in `open` is never overrun.
  const auto left = static_cast<std::uint64_t>(m_count - m_position);
  const std::size_t want =
      static_cast<std::size_t>(std::min<std::uint64_t>(left, kBlockRecords)) * kTelemetryRecordSize;
  const std::size_t got = std::fread(m_buffer.data(), 1, want, m_file);
  m_begin = 0;
  // A read that ends partway through a record keeps only the whole records; the partial bytes are
  // dropped.
  m_end = got - got % kTelemetryRecordSize;
  if (m_end == 0) {
    // The file shrank since it was opened, or cannot be read any more.
    m_failed = true;
    return false;
  }
  return true;
}

const std::uint8_t* LogStream::next() {
  if (m_file == nullptr || m_failed || m_position >= m_count) {
    return nullptr;
  }
  // A refill happens only after every buffered record has been handed out.
  if (m_begin >= m_end && !refill()) {
    return nullptr;
  }
  // The pointer goes into the shared buffer, so it stays valid only until a later refill
  // overwrites that buffer.
  const std::uint8_t* record = m_buffer.data() + m_begin;
  m_begin += kTelemetryRecordSize;
  ++m_position;
  return record;
}

}  // namespace zelt
