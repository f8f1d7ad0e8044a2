#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "maps/calibration_set.h"
#include "params/param_image.h"
#include "util/bytes.h"

namespace zelt {

// The map image: file info, curve array and parameter image as one 45928-byte block. A .zfd
// map file is this block byte for byte, and the repository moves the same bytes.
inline constexpr std::size_t kMapImageSize = 45928;
inline constexpr std::size_t kMapHeaderSize = 720;
inline constexpr std::size_t kMapMagicOffset = 198;
inline constexpr std::size_t kMapMagicSize = 7;
inline constexpr std::size_t kPasswordOffset = 205;
inline constexpr std::size_t kPasswordFieldSize = 12;
// The password edit takes 8 characters: 16 digits, whose NUL lands at 221 in the reserved bytes.
inline constexpr std::size_t kPasswordCodeMaxLength = 16;
inline constexpr std::size_t kReservedOffset = 217;
inline constexpr std::size_t kCurveArrayOffset = 720;
inline constexpr std::size_t kParamImageOffset = 45864;
inline constexpr std::string_view kMapMagic = "ZTFD006";

using MapHeader = std::array<std::uint8_t, kMapHeaderSize>;

// The four text fields of the file info; the magic and the password have their own accessors.
enum class FileInfoField { Author, Vehicle, Note, EngineVolume };

struct FieldSpan {
  std::size_t offset = 0;
  std::size_t width = 0;
};
[[nodiscard]] FieldSpan fileInfoFieldSpan(FileInfoField field);

// Text of a field in a header: its code page 1251 bytes up to the first NUL inside the field
// (the whole field when it holds none).
[[nodiscard]] std::string headerFieldText(const MapHeader& header, FileInfoField field);

// Only the first two characters of the magic count, compared without regard to case: "zt…"
// is as good as "ZTFD006".
[[nodiscard]] bool mapMagicAccepted(const MapHeader& header);

// The one owner, for the whole run, of the calibration set, the file info and the parameter
// image. The 720 header bytes are kept raw, so bytes this program does not interpret (the
// reserved area, odd field contents) survive a read and a write unchanged.
class MapImage {
 public:
  // All zero but for the magic "ZTFD006" and its NUL at 205 (an empty password).
  MapImage();

  [[nodiscard]] CalibrationSet& calibration() { return m_calibration; }
  [[nodiscard]] const CalibrationSet& calibration() const { return m_calibration; }
  [[nodiscard]] ParamImage& params() { return m_params; }
  [[nodiscard]] const ParamImage& params() const { return m_params; }
  [[nodiscard]] const MapHeader& header() const { return m_header; }

  // The whole block as it goes into a .zfd file or to the repository.
  [[nodiscard]] Bytes image() const;
  // Replaces everything; false (and nothing changed) unless exactly 45928 bytes are given.
  bool setFromImage(std::span<const std::uint8_t> image);

  [[nodiscard]] std::string fieldText(FileInfoField field) const { return headerFieldText(m_header, field); }
  // Fills the field with spaces, then writes the text (cut to one less than the field width)
  // and a NUL. The text is code page 1251.
  void setFieldText(FileInfoField field, std::string_view text);

  // The magic as the repository sends it: its 7 characters, up to a NUL.
  [[nodiscard]] std::string magic() const;

  // The coded password from 205 up to its NUL, which may lie in the reserved bytes.
  [[nodiscard]] std::string passwordCode() const;
  // Fills 205..216 with spaces, then writes the code (at most 16 digits) and its NUL. Reserved
  // bytes up to 221 that a longer earlier code had used and the new one does not are set back
  // to 0, so no remains of an old password stay in the file.
  void setPasswordCode(std::string_view coded);

 private:
  MapHeader m_header{};
  CalibrationSet m_calibration;
  ParamImage m_params{};
};

}  // namespace zelt
