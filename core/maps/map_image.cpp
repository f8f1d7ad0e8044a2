/*
 * Keeps the map's header bytes raw beside the calibration set and the parameter image. It turns
 * all three into one flat block, and back again, in header, curve array, parameter order. Text
 * fields, the magic and the password code are read and written in place at fixed offsets, so
 * setting one leaves the neighbouring header bytes as they were.
 */
#include "maps/map_image.h"

#include <algorithm>
#include <cstring>

namespace zelt {

FieldSpan fileInfoFieldSpan(FileInfoField field) {
  switch (field) {
    // The spans lie back to back: author 0..30, vehicle 31..46, note 47..192 and engine volume
    // 193..197, ending just before the magic at 198.
    case FileInfoField::Author: return {0, 31};
    case FileInfoField::Vehicle: return {31, 16};
    case FileInfoField::Note: return {47, 146};
    case FileInfoField::EngineVolume: return {193, 5};
  }
  return {0, 31};
}

std::string headerFieldText(const MapHeader& header, FileInfoField field) {
  const FieldSpan span = fileInfoFieldSpan(field);
  const auto begin = header.begin() + static_cast<std::ptrdiff_t>(span.offset);
  const auto end = begin + static_cast<std::ptrdiff_t>(span.width);
  return std::string(begin, std::find(begin, end, std::uint8_t{0}));
}

bool mapMagicAccepted(const MapHeader& header) {
  // Only ASCII a..z are raised, so "zT" passes while any other byte is compared as it is.
  auto upper = [](std::uint8_t c) { return (c >= 'a' && c <= 'z') ? static_cast<std::uint8_t>(c - 32) : c; };
  return upper(header[kMapMagicOffset]) == 'Z' && upper(header[kMapMagicOffset + 1]) == 'T';
}

MapImage::MapImage() {
  std::memcpy(m_header.data() + kMapMagicOffset, kMapMagic.data(), kMapMagic.size());
  m_header[kPasswordOffset] = 0;
}

Bytes MapImage::image() const {
  Bytes bytes;
  bytes.reserve(kMapImageSize);
  bytes.insert(bytes.end(), m_header.begin(), m_header.end());
  const Bytes curves = m_calibration.curveArrayImage();
  bytes.insert(bytes.end(), curves.begin(), curves.end());
  bytes.insert(bytes.end(), m_params.begin(), m_params.end());
  return bytes;
}

bool MapImage::setFromImage(std::span<const std::uint8_t> image) {
  if (image.size() != kMapImageSize) {
    return false;
  }
  std::copy_n(image.begin(), kMapHeaderSize, m_header.begin());
  (void)m_calibration.setFromCurveArrayImage(image.subspan(kCurveArrayOffset, kCurveArrayImageSize));
  std::copy_n(image.begin() + kParamImageOffset, kParamImageSize, m_params.begin());
  return true;
}

void MapImage::setFieldText(FileInfoField field, std::string_view text) {
  const FieldSpan span = fileInfoFieldSpan(field);
  std::uint8_t* at = m_header.data() + span.offset;
  std::memset(at, ' ', span.width);
  // One byte is always kept for the NUL. A 20-character vehicle name keeps 15 bytes and puts its
  // NUL at 46. An empty text puts the NUL at the field start and leaves the rest as spaces.
  const std::size_t length = std::min(text.size(), span.width - 1);
  std::memcpy(at, text.data(), length);
  at[length] = 0;
}

std::string MapImage::magic() const {
  const auto begin = m_header.begin() + kMapMagicOffset;
  return std::string(begin, std::find(begin, begin + kMapMagicSize, std::uint8_t{0}));
}

std::string MapImage::passwordCode() const {
  const auto begin = m_header.begin() + kPasswordOffset;
  return std::string(begin, std::find(begin, m_header.end(), std::uint8_t{0}));
}

void MapImage::setPasswordCode(std::string_view coded) {
  const std::size_t length = std::min(coded.size(), kPasswordCodeMaxLength);
  std::memset(m_header.data() + kPasswordOffset, ' ', kPasswordFieldSize);
  std::memcpy(m_header.data() + kPasswordOffset, coded.data(), length);
  const std::size_t nul = kPasswordOffset + length;
  m_header[nul] = 0;
  // Zeroes the reserved bytes from 217, or from just past the NUL if that is later, through 221. A
  // 4-digit code puts its NUL at 209, leaves 210..216 as spaces and clears 217..221. A 16-digit
  // code puts its NUL at 221, so the loop runs no times.
  for (std::size_t i = std::max(nul + 1, kReservedOffset); i <= kPasswordOffset + kPasswordCodeMaxLength;
       ++i) {
    m_header[i] = 0;
  }
}

}  // namespace zelt
