/*
 * Reads recovery files. readRecoveryFile loads the bytes, and parseRecoveryFile checks the magic,
 * the version, the length and the CRC-32 in that order before parseContent decodes the version 1
 * content. Every failure returns a fresh result from failed(), so any state parseContent has
 * partly filled is dropped. recoveryReadReason turns the status into text for the user.
 */
#include <algorithm>
#include <string_view>
#include <system_error>

#include "maps/recovery_file.h"
#include "text/recovery_texts.h"
#include "util/crc32.h"

namespace zelt {
namespace {

// The explicit length keeps the trailing NUL as part of the magic.
constexpr std::string_view kMagic{"ZTRECOV\0", 8};

// Numbers are little-endian: the low byte comes first.
std::uint16_t get16(std::span<const std::uint8_t> b, std::size_t at) {
  return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}

std::uint32_t get32(std::span<const std::uint8_t> b, std::size_t at) {
  std::uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | b[at + static_cast<std::size_t>(i)];
  return v;
}

RecoveryReadResult failed(RecoveryRead status) {
  RecoveryReadResult result;
  result.status = status;
  return result;
}

// Reads the content of version 1 into `state`; false when it is not what the writer makes.
bool parseContent(std::span<const std::uint8_t> c, RecoveryState& state) {
  std::size_t at = 0;
  // The check is written as a subtraction so it cannot overflow; at never exceeds c.size().
  auto take = [&](std::size_t n) -> std::optional<std::span<const std::uint8_t>> {
    if (c.size() - at < n) return std::nullopt;
    auto part = c.subspan(at, n);
    at += n;
    return part;
  };
  const auto image = take(kMapImageSize);
  // The fixed part holds the flags, the source, the origin chip and the 16-bit name length, eight
  // bytes in all.
  const auto fixed = take(1 + 1 + 4 + 2);
  if (!image || !fixed) return false;
  if (!state.map.setFromImage(*image)) return false;
  const std::uint8_t flags = (*fixed)[0];
  // Only the five defined flag bits may be set.
  if ((flags & ~0x1FU) != 0) return false;
  const std::uint8_t source = (*fixed)[1];
  const std::uint32_t originChip = get32(*fixed, 2);
  // The name's length comes from the fixed part, so the name and the controller chip can only be
  // taken after it.
  const auto name = take(get16(*fixed, 6));
  const auto chip = take(4);
  if (!name || !chip) return false;
  const std::string originName(name->begin(), name->end());
  switch (source) {
    case 0: break;
    case 1: state.origin.readFromController(originChip); break;
    case 2: state.origin.loadedFrom(CurveSource::File, originName); break;
    case 3: state.origin.loadedFrom(CurveSource::Log, originName); break;
    case 4: state.origin.edited(); break;
    default: return false;
  }
  state.curvesUnkept = (flags & 1U) != 0;
  state.paramsFilled = (flags & 2U) != 0;
  state.paramsUnkept = (flags & 4U) != 0;
  state.curveWriteCut = (flags & 16U) != 0;
  state.controllerChip = get32(*chip, 0);
  if ((flags & 8U) != 0) {
    const auto curves = take(kCurveArrayImageSize);
    CalibrationSet set;
    if (!curves || !set.setFromCurveArrayImage(*curves)) return false;
    state.controllerCurves = set;
  }
  // Trailing bytes make the content inconsistent, just as missing bytes do.
  return at == c.size();
}

}  // namespace

RecoveryReadResult parseRecoveryFile(std::span<const std::uint8_t> bytes) {
  // A file that stops inside the header but agrees with it so far was cut short.
  const std::size_t magicPart = std::min(bytes.size(), kMagic.size());
  // Only the bytes present are compared. A file shorter than the magic that still matches it is
  // therefore reported as Truncated rather than NotRecovery.
  if (!std::equal(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(magicPart), kMagic.begin())) {
    return failed(RecoveryRead::NotRecovery);
  }
  if (bytes.size() < kMagic.size() + 2) return failed(RecoveryRead::Truncated);
  if (get16(bytes, 8) != kRecoveryVersion) return failed(RecoveryRead::OtherVersion);
  if (bytes.size() < kRecoveryHeaderSize) return failed(RecoveryRead::Truncated);
  // The length is widened to 64 bits so that adding the header and the CRC cannot wrap.
  const std::uint64_t length = get32(bytes, 10);
  const std::uint64_t whole = kRecoveryHeaderSize + length + 4;
  if (bytes.size() < whole) return failed(RecoveryRead::Truncated);
  if (bytes.size() > whole) return failed(RecoveryRead::Damaged);
  const std::size_t end = static_cast<std::size_t>(whole) - 4;
  // The CRC covers the header and the content and is stored in the last four bytes.
  if (crc32(bytes.first(end)) != get32(bytes, end)) return failed(RecoveryRead::Damaged);

  RecoveryReadResult result;
  if (!parseContent(bytes.subspan(kRecoveryHeaderSize, static_cast<std::size_t>(length)), result.state)) {
    return failed(RecoveryRead::Inconsistent);
  }
  result.status = RecoveryRead::Ok;
  return result;
}

RecoveryReadResult readRecoveryFile(const std::filesystem::path& path) {
  std::error_code ec;
  // An error from exists is not taken as Missing; the code goes on to the read below.
  if (!std::filesystem::exists(path, ec) && !ec) return failed(RecoveryRead::Missing);
  Bytes bytes;
  std::string error;
  if (!readWholeFile(path, bytes, error)) {
    RecoveryReadResult result = failed(RecoveryRead::Unreadable);
    result.error = error;
    return result;
  }
  return parseRecoveryFile(bytes);
}

std::string recoveryReadReason(const RecoveryReadResult& result) {
  using namespace recovery_text;
  switch (result.status) {
    case RecoveryRead::NotRecovery: return std::string(kReasonNotRecovery);
    case RecoveryRead::OtherVersion: return std::string(kReasonOtherVersion);
    case RecoveryRead::Truncated: return std::string(kReasonTruncated);
    case RecoveryRead::Damaged: return std::string(kReasonDamaged);
    case RecoveryRead::Inconsistent: return std::string(kReasonInconsistent);
    // Only Unreadable appends the system's reason. Ok and Missing give empty text.
    case RecoveryRead::Unreadable: return std::string(kReasonUnreadable) + result.error;
    case RecoveryRead::Ok:
    case RecoveryRead::Missing: break;
  }
  return {};
}

}  // namespace zelt
