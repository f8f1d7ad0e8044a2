#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "analysis/log_stream.h"
#include "maps/calibration_set.h"

namespace zelt {

// The characteristics whose curves the engine runs on while it turns under its own power: the
// four load characteristics (16 load curves each over the 27 rpm points) and "Холостой ход"
// (one curve over its 18 rpm points). Start records are counted apart, with the stopped ones.
inline constexpr int kIdleCharacteristic = 5;
inline constexpr int kGridLoadCurves = 16;
inline constexpr int kGridPoints = 27;
inline constexpr int kGridCharacteristics = 6;  // index = characteristic 0..5; 4 stays empty

// Sums for one cell; the figures are derived on demand so that grids can be merged.
struct CellStats {
  std::uint64_t records = 0;
  double seconds = 0;
  double advanceSum = 0;
  double advanceSquares = 0;
  double coolantSum = 0;
  double coolantSquares = 0;
  std::uint64_t advanceLimited = 0;  // "Ограничение УОЗ" set (error bit 0)
  std::uint64_t revLimited = 0;      // rev limiter active (flag bit 2)
  // Records for which the map's value was known, and their sums of the map's value and of the
  // applied advance minus the map's value.
  std::uint64_t mapRecords = 0;
  double mapSum = 0;
  double deviationSum = 0;

  void add(const CellStats& other);
  [[nodiscard]] bool visited() const { return records > 0; }
  [[nodiscard]] double meanAdvance() const;
  // Standard deviation over the cell's records.
  [[nodiscard]] double advanceSpread() const;
  [[nodiscard]] double meanCoolant() const;
  [[nodiscard]] double coolantSpread() const;
  [[nodiscard]] double advanceLimitedShare() const;
  [[nodiscard]] double revLimitedShare() const;
  [[nodiscard]] bool hasMapValue() const { return mapRecords > 0; }
  // The map's value at the records' engine speeds, averaged; the applied advance minus it.
  [[nodiscard]] double meanMapValue() const;
  [[nodiscard]] double meanDeviation() const;
};

// Where a record falls: the characteristic in use, its load curve (1..16; 1 for the idle curve)
// and the rpm point of the curve's grid nearest to its engine speed.
struct CellIndex {
  int characteristic = 0;
  int loadCurve = 1;
  int point = 0;
  bool operator==(const CellIndex&) const = default;
};

// Stopped, start, and work modes that have no curve of their own.
struct ApartStats {
  std::uint64_t records = 0;
  double seconds = 0;
};

// The points of the grid of a characteristic (27 for 0..3, 18 for the idle curve, none else).
[[nodiscard]] std::span<const double> cellGridPoints(int characteristic);
// The number of load curves of a characteristic in the grid: 16, 1 for idle, 0 else.
[[nodiscard]] int cellGridCurves(int characteristic);
// The index of the grid point nearest to `rpm`, ends held.
[[nodiscard]] int nearestGridPoint(std::span<const double> grid, double rpm);
// The cell of a record; none while the engine is stopped, starting, or in an unknown mode.
[[nodiscard]] std::optional<CellIndex> cellOf(const AnalysisSample& sample);
// The map's value at the record's engine speed on the curve of its cell: linear between the
// grid points, held at the ends.
[[nodiscard]] double mapValueAt(const CalibrationSet& map, const CellIndex& cell, double rpm);

// The whole grid of figures of one or more logs.
class CellGrid {
 public:
  [[nodiscard]] CellStats& at(const CellIndex& cell);
  [[nodiscard]] const CellStats& at(const CellIndex& cell) const;
  [[nodiscard]] const CellStats& at(int characteristic, int loadCurve, int point) const {
    return at(CellIndex{characteristic, loadCurve, point});
  }

  ApartStats stopped;   // work mode 0
  ApartStats cranking;  // work mode 1
  ApartStats other;     // work modes 4..15

  // All records and time of the grid, cells and apart ones alike.
  [[nodiscard]] std::uint64_t totalRecords() const;
  [[nodiscard]] double totalSeconds() const;
  // Of one characteristic's cells, the largest record count and time (for colour scales).
  [[nodiscard]] std::uint64_t maxRecords(int characteristic) const;
  [[nodiscard]] double maxSeconds(int characteristic) const;
  // Every visited cell, characteristic by characteristic, load curve by curve, point by point.
  [[nodiscard]] std::vector<CellIndex> visitedCells() const;

  void add(const CellGrid& other);

 private:
  std::array<std::array<std::array<CellStats, kGridPoints>, kGridLoadCurves>, kGridCharacteristics> m_cells{};
};

// A cell whose applied advance differs from the map's.
struct CellDeviation {
  CellIndex cell;
  CellStats stats;
};

// The visited cells whose mean applied advance differs from the map's value by more than
// `tolerance` degrees, with at least `minRecords` records; the most driven first.
[[nodiscard]] std::vector<CellDeviation> deviatingCells(const CellGrid& grid, double tolerance,
                                                        std::uint64_t minRecords = 1);

}  // namespace zelt
