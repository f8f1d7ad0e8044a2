#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "util/bytes.h"

namespace zelt {

inline constexpr int kSlotCount = 209;
inline constexpr int kPointCount = 27;
inline constexpr int kLoadCurveSlots = 64;     // slots 0..63: four characteristics × 16 load curves
inline constexpr int kStartSlot = 64;          // "Пусковая"
inline constexpr int kIdleSlot = 65;           // "Холостой ход"
inline constexpr int kTemperatureSlot = 66;    // "Температура"
inline constexpr int kDwellSlot = 67;          // "Накопление"
inline constexpr std::size_t kMainTableImageSize = 2048;
inline constexpr std::size_t kShortTableSize = 18;
inline constexpr std::size_t kCurveArrayImageSize = 45144;  // 209 slots × 27 doubles
inline constexpr int kShortTableCount = 4;

using MainTableImage = std::array<std::uint8_t, kMainTableImageSize>;
using ShortTable = std::array<std::uint8_t, kShortTableSize>;
using ShortTables = std::array<ShortTable, kShortTableCount>;

// Value to table byte: × 2, truncated toward zero, low 8 bits kept (−10.7 → 0xEB, 130 → 4).
[[nodiscard]] std::uint8_t encodeHalfDegrees(double value);
[[nodiscard]] double decodeHalfDegrees(std::uint8_t byte, bool isSigned);

// Slot of short table 1..4 (1 → 64, 2 → 65, 3 → 67, 4 → 66); −1 for any other number.
[[nodiscard]] int shortTableSlot(int table);
// Tables 1 and 4 carry signed bytes.
[[nodiscard]] bool shortTableSigned(int table);
// Bytes written to the controller: 18 for tables 1 and 2, 16 for tables 3 and 4.
[[nodiscard]] std::size_t shortTableWriteLength(int table);

// The 209 curve slots of 27 doubles each. Out-of-range slot or position: reads give 0,
// writes do nothing.
class CalibrationSet {
 public:
  CalibrationSet() = default;

  // Characteristic 0..3: 16 × characteristic + (loadCurve − 1); 4..7: slots 64..67.
  [[nodiscard]] static int slotOf(int characteristic, int loadCurve);

  [[nodiscard]] double value(int slot, int position) const;
  void setValue(int slot, int position, double value);

  [[nodiscard]] MainTableImage buildMainTableImage() const;
  void applyMainTableImage(const MainTableImage& image);

  // Positions 0..17 of the table's slot; an unknown table number gives zeros.
  [[nodiscard]] ShortTable buildShortTable(int table) const;
  // Decodes positions 0..17 of slots 64..67 from the four staging areas (index 0 = table 1).
  void applyShortTables(const ShortTables& tables);

  // The 209 slots in slot order, each as 27 little-endian IEEE-754 doubles.
  [[nodiscard]] Bytes curveArrayImage() const;
  // Replaces every slot; false (and nothing changed) unless exactly 45144 bytes are given.
  bool setFromCurveArrayImage(std::span<const std::uint8_t> image);

  [[nodiscard]] const std::array<std::array<double, kPointCount>, kSlotCount>& slotValues() const {
    return m_slots;
  }
  bool operator==(const CalibrationSet&) const = default;

 private:
  std::array<std::array<double, kPointCount>, kSlotCount> m_slots{};
};

}  // namespace zelt
