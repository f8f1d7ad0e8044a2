/*
 * Builds a recovery file from a RecoveryState and stores it, or moves a bad one out of the way.
 * The body holds the map image, then a flags byte, the origin's source code and chip, the
 * length-prefixed origin name and the controller chip. The controller's curve image follows only
 * when its flag is set. The body is wrapped in a magic, version and body length, and a CRC-32 over
 * all preceding bytes ends the file. Multi-byte numbers are little-endian throughout.
 */
#include "maps/recovery_file.h"

#include <algorithm>
#include <system_error>

#include "util/crc32.h"

namespace zelt {
namespace {

// Low byte first; put32 below follows the same order for four bytes.
void put16(Bytes& out, std::uint16_t v) {
  out.push_back(static_cast<std::uint8_t>(v));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
}

void put32(Bytes& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// These codes are what the file stores, so a change here changes how existing files read; a value
// matching no case is written as 0.
std::uint8_t sourceCode(CurveSource source) {
  switch (source) {
    case CurveSource::None: return 0;
    case CurveSource::Controller: return 1;
    case CurveSource::File: return 2;
    case CurveSource::Log: return 3;
    case CurveSource::Edited: return 4;
  }
  return 0;
}

}  // namespace

// The map is compared by its image bytes and the origin by source, name and chip.
bool RecoveryState::operator==(const RecoveryState& other) const {
  return map.image() == other.map.image() && origin.source() == other.origin.source() &&
         origin.name() == other.origin.name() && origin.chip() == other.origin.chip() &&
         curvesUnkept == other.curvesUnkept && paramsFilled == other.paramsFilled &&
         paramsUnkept == other.paramsUnkept && controllerChip == other.controllerChip &&
         controllerCurves == other.controllerCurves && curveWriteCut == other.curveWriteCut;
}

Bytes recoveryFileBytes(const RecoveryState& state) {
  Bytes content = state.map.image();
  std::uint8_t flags = 0;
  // One bit per flag, e.g. curvesUnkept with controllerCurves set gives 1 | 8 = 9.
  if (state.curvesUnkept) flags |= 1U;
  if (state.paramsFilled) flags |= 2U;
  if (state.paramsUnkept) flags |= 4U;
  if (state.controllerCurves) flags |= 8U;
  if (state.curveWriteCut) flags |= 16U;
  content.push_back(flags);
  content.push_back(sourceCode(state.origin.source()));
  put32(content, state.origin.chip());
  // A name longer than the field can say is cut; names are file names, far shorter.
  const std::string& name = state.origin.name();
  // The length field is 16 bits, so a 70000-character name would write 65535 and only that many
  // characters.
  const std::size_t nameLength = std::min<std::size_t>(name.size(), 0xFFFF);
  put16(content, static_cast<std::uint16_t>(nameLength));
  content.insert(content.end(), name.begin(), name.begin() + static_cast<std::ptrdiff_t>(nameLength));
  put32(content, state.controllerChip);
  // The curve bytes carry no length of their own; a reader knows they are present only from flag
  // bit 8.
  if (state.controllerCurves) {
    const Bytes curves = state.controllerCurves->curveArrayImage();
    content.insert(content.end(), curves.begin(), curves.end());
  }

  // The magic is eight bytes ending in a zero byte; the length written next counts the body only,
  // not header or checksum.
  Bytes file = {'Z', 'T', 'R', 'E', 'C', 'O', 'V', 0};
  put16(file, kRecoveryVersion);
  put32(file, static_cast<std::uint32_t>(content.size()));
  file.insert(file.end(), content.begin(), content.end());
  // The checksum covers magic, version, length and body, and is appended after them.
  put32(file, crc32(file));
  return file;
}

FileWriteResult writeRecoveryFile(const std::filesystem::path& path, const RecoveryState& state) {
  return writeFileAtomically(path, recoveryFileBytes(state));
}

std::optional<std::filesystem::path> setRecoveryFileAside(const std::filesystem::path& path,
                                                          std::string& error) {
  // Names are tried in order: "x.bad", then "x.bad-2" up to "x.bad-999", each appended to the full
  // file name.
  for (int n = 1; n < 1000; ++n) {
    std::filesystem::path aside = path;
    aside += n == 1 ? std::string(".bad") : ".bad-" + std::to_string(n);
    std::error_code ec;
    // A name whose existence cannot be checked is skipped as if taken.
    if (std::filesystem::exists(aside, ec) || ec) continue;
    std::filesystem::rename(path, aside, ec);
    // A failed rename ends the search at once, with the system's message in error.
    if (ec) {
      error = ec.message();
      return std::nullopt;
    }
    return aside;
  }
  error = "no free name beside it";
  return std::nullopt;
}

}  // namespace zelt
