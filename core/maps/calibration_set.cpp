/*
 * Converts the curve slots between doubles and the byte forms in which they travel or are stored.
 * The controller images hold half-degree bytes: the main table carries the 64 load-curve slots,
 * and each short table one of slots 64..67, with tables 1 and 4 read back as signed. The curve
 * array image keeps every slot exactly, as raw doubles. value and setValue check slot and position
 * bounds; the image builders loop over the fixed array sizes.
 */
#include "maps/calibration_set.h"

#include <bit>
#include <cmath>

namespace zelt {

std::uint8_t encodeHalfDegrees(double value) {
  const double scaled = std::trunc(value * 2.0);
  // Out-of-range and non-finite values still give a byte; only the low 8 bits travel.
  if (!std::isfinite(scaled) || scaled > 2147483647.0 || scaled < -2147483648.0) {
    return 0;
  }
  const auto whole = static_cast<std::int64_t>(scaled);
  // Passing through unsigned keeps the mask defined for negatives, which keep their
  // two's-complement low byte.
  return static_cast<std::uint8_t>(static_cast<std::uint64_t>(whole) & 0xFFu);
}

double decodeHalfDegrees(std::uint8_t byte, bool isSigned) {
  // Signed tables read bytes 128..255 as negatives: 0xEB gives −21, i.e. −10.5, so −10.7 does not
  // come back exactly.
  const int raw = isSigned ? static_cast<int>(static_cast<std::int8_t>(byte)) : static_cast<int>(byte);
  return raw * 0.5;
}

int shortTableSlot(int table) {
  switch (table) {
    case 1: return kStartSlot;
    case 2: return kIdleSlot;
    case 3: return kDwellSlot;
    case 4: return kTemperatureSlot;
    default: return -1;
  }
}

bool shortTableSigned(int table) { return table == 1 || table == 4; }

std::size_t shortTableWriteLength(int table) { return (table == 1 || table == 2) ? 18 : 16; }

int CalibrationSet::slotOf(int characteristic, int loadCurve) {
  if (characteristic >= 0 && characteristic <= 3) {
    // Characteristic 2, curve 5 gives 16 × 2 + 4 = 36; the curve number is not checked, so it must
    // be 1..16 to stay within the characteristic's slots.
    return 16 * characteristic + (loadCurve - 1);
  }
  if (characteristic >= 4 && characteristic <= 7) {
    // For 4..7 the curve number is ignored: 5 gives 65, the idle slot.
    return kStartSlot + (characteristic - 4);
  }
  return -1;
}

double CalibrationSet::value(int slot, int position) const {
  if (slot < 0 || slot >= kSlotCount || position < 0 || position >= kPointCount) {
    return 0.0;
  }
  return m_slots[static_cast<std::size_t>(slot)][static_cast<std::size_t>(position)];
}

void CalibrationSet::setValue(int slot, int position, double value) {
  if (slot < 0 || slot >= kSlotCount || position < 0 || position >= kPointCount) {
    return;
  }
  m_slots[static_cast<std::size_t>(slot)][static_cast<std::size_t>(position)] = value;
}

MainTableImage CalibrationSet::buildMainTableImage() const {
  MainTableImage image{};
  for (std::size_t r = 0; r < kLoadCurveSlots; ++r) {
    for (std::size_t k = 0; k < kPointCount; ++k) {
      // Each slot takes a 32-byte row, of which 27 bytes are used; 64 rows fill the 2048 bytes
      // exactly, and bytes 27..31 of each row stay zero.
      image[32 * r + k] = encodeHalfDegrees(m_slots[r][k]);
    }
  }
  return image;
}

void CalibrationSet::applyMainTableImage(const MainTableImage& image) {
  for (std::size_t r = 0; r < kLoadCurveSlots; ++r) {
    for (std::size_t k = 0; k < kPointCount; ++k) {
      // Load curves always decode unsigned, so their values come back within 0..127.5.
      m_slots[r][k] = decodeHalfDegrees(image[32 * r + k], false);
    }
  }
}

ShortTable CalibrationSet::buildShortTable(int table) const {
  ShortTable bytes{};
  const int slot = shortTableSlot(table);
  if (slot < 0) {
    return bytes;
  }
  for (std::size_t k = 0; k < kShortTableSize; ++k) {
    // All 18 positions are encoded, even though the write uses only shortTableWriteLength of them.
    bytes[k] = encodeHalfDegrees(m_slots[static_cast<std::size_t>(slot)][k]);
  }
  return bytes;
}

void CalibrationSet::applyShortTables(const ShortTables& tables) {
  for (int t = 1; t <= kShortTableCount; ++t) {
    const auto slot = static_cast<std::size_t>(shortTableSlot(t));
    const bool isSigned = shortTableSigned(t);
    for (std::size_t k = 0; k < kShortTableSize; ++k) {
      // Table t lands in its mapped slot, not slot 63 + t: table 3 fills the dwell slot 67 and
      // table 4 the temperature slot 66.
      m_slots[slot][k] = decodeHalfDegrees(tables[static_cast<std::size_t>(t - 1)][k], isSigned);
    }
  }
}

Bytes CalibrationSet::curveArrayImage() const {
  Bytes image;
  image.reserve(kCurveArrayImageSize);
  for (const auto& slot : m_slots) {
    for (double v : slot) {
      // Bytes go out least significant first, so the image is little-endian on any host.
      const auto bits = std::bit_cast<std::uint64_t>(v);
      for (int b = 0; b < 8; ++b) {
        image.push_back(static_cast<std::uint8_t>(bits >> (8 * b)));
      }
    }
  }
  return image;
}

bool CalibrationSet::setFromCurveArrayImage(std::span<const std::uint8_t> image) {
  if (image.size() != kCurveArrayImageSize) {
    return false;
  }
  std::size_t at = 0;
  for (auto& slot : m_slots) {
    for (double& v : slot) {
      std::uint64_t bits = 0;
      for (int b = 0; b < 8; ++b) {
        bits |= static_cast<std::uint64_t>(image[at++]) << (8 * b);
      }
      // The raw bits come back unchanged, NaN payloads included, so an image read back gives the
      // same set.
      v = std::bit_cast<double>(bits);
    }
  }
  return true;
}

}  // namespace zelt
