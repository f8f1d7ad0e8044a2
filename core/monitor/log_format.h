#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "maps/calibration_set.h"
#include "monitor/telemetry_record.h"

namespace zelt {

// Logs (.zfl) and oscillograms (.zfo) both begin with these seven characters, no terminator.
inline constexpr std::string_view kLogMagic = "ZTFL008";
inline constexpr std::uint64_t kLogMagicSize = 7;
static_assert(kLogMagic.size() == kLogMagicSize);

// Whether the first seven bytes of `bytes` are the magic; false when there are fewer.
template <typename Bytes>
[[nodiscard]] constexpr bool startsWithLogMagic(const Bytes& bytes) {
  if (bytes.size() < kLogMagicSize) {
    return false;
  }
  for (std::size_t i = 0; i < kLogMagicSize; ++i) {
    if (static_cast<unsigned char>(kLogMagic[i]) != static_cast<unsigned char>(bytes[i])) {
      return false;
    }
  }
  return true;
}

// A log continues with a calibration flag byte, the curve array image when the flag is set, and
// then the records. H is the size of that part: flag plus image.
inline constexpr std::uint64_t kLogHeaderWithoutCalibration = 1;
inline constexpr std::uint64_t kLogHeaderWithCalibration = 1 + kCurveArrayImageSize;

// An oscillogram sample: a reserved byte (0) and the analyzer byte.
inline constexpr std::uint64_t kOscillogramSampleSize = 2;

// Whole records after the header; a trailing partial record does not count, nor does a file
// that ends inside its header.
[[nodiscard]] constexpr std::uint64_t logRecordCount(std::uint64_t fileSize, std::uint64_t headerSize) {
  const std::uint64_t start = kLogMagicSize + headerSize;
  return fileSize > start ? (fileSize - start) / kTelemetryRecordSize : 0;
}

[[nodiscard]] constexpr std::uint64_t logRecordOffset(std::uint64_t headerSize, std::uint64_t index) {
  return kLogMagicSize + headerSize + kTelemetryRecordSize * index;
}

[[nodiscard]] constexpr std::uint64_t oscillogramSampleCount(std::uint64_t fileSize) {
  return fileSize > kLogMagicSize ? (fileSize - kLogMagicSize) / kOscillogramSampleSize : 0;
}

[[nodiscard]] constexpr std::uint64_t oscillogramSampleOffset(std::uint64_t index) {
  return kLogMagicSize + kOscillogramSampleSize * index;
}

}  // namespace zelt
