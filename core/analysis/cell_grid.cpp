/*
 * Sorts analysis records into cells (characteristic, load curve, nearest rpm point) and keeps
 * running sums per cell; means, spreads and shares are derived from those sums only when asked.
 * cellOf picks the cell from the work mode. cellGridPoints and cellGridCurves give each
 * characteristic's shape, and mapValueAt interpolates the calibration map along the same rpm grid.
 * CellGrid holds a fixed three-level array of CellStats plus three apart tallies, and at() clamps
 * every index so any CellIndex lands on some cell. Because only sums are stored, grids merge by
 * plain addition, and deviatingCells ranks the visited cells whose mean deviation passes a
 * tolerance.
 */
#include "analysis/cell_grid.h"

#include <algorithm>
#include <cmath>

#include "maps/axis_grids.h"

namespace zelt {
namespace {

// Zero records give 0 instead of a division by zero; a sum of 30 over 4 records gives 7.5.
double meanOf(double sum, std::uint64_t n) {
  return n > 0 ? sum / static_cast<double>(n) : 0.0;
}

// Population standard deviation from running sums as mean of squares minus squared mean. Example:
// values 2 and 4 give sum 6, squares 20 and n 2, so the mean is 3, the variance is 10 − 9 = 1 and
// the spread is 1. Rounding can push the difference slightly below zero, so anything not above
// zero yields 0.
double spreadOf(double sum, double squares, std::uint64_t n) {
  if (n == 0) return 0.0;
  const double mean = sum / static_cast<double>(n);
  const double variance = squares / static_cast<double>(n) - mean * mean;
  return variance > 0 ? std::sqrt(variance) : 0.0;
}

}  // namespace

// Field-wise addition only. Every figure is derived from these sums, so adding two cells gives the
// same result as accumulating both sets of records into one cell.
void CellStats::add(const CellStats& o) {
  records += o.records;
  seconds += o.seconds;
  advanceSum += o.advanceSum;
  advanceSquares += o.advanceSquares;
  coolantSum += o.coolantSum;
  coolantSquares += o.coolantSquares;
  advanceLimited += o.advanceLimited;
  revLimited += o.revLimited;
  mapRecords += o.mapRecords;
  mapSum += o.mapSum;
  deviationSum += o.deviationSum;
}

double CellStats::meanAdvance() const {
  return meanOf(advanceSum, records);
}
double CellStats::advanceSpread() const {
  return spreadOf(advanceSum, advanceSquares, records);
}
double CellStats::meanCoolant() const {
  return meanOf(coolantSum, records);
}
double CellStats::coolantSpread() const {
  return spreadOf(coolantSum, coolantSquares, records);
}
// A counter divided by the record count gives a share from 0 to 1. meanOf is reused with the count
// converted to double.
double CellStats::advanceLimitedShare() const {
  return meanOf(static_cast<double>(advanceLimited), records);
}
double CellStats::revLimitedShare() const {
  return meanOf(static_cast<double>(revLimited), records);
}
// Divided by mapRecords, not records, because only records with a known map value added to mapSum
// and deviationSum.
double CellStats::meanMapValue() const {
  return meanOf(mapSum, mapRecords);
}
double CellStats::meanDeviation() const {
  return meanOf(deviationSum, mapRecords);
}

// Characteristics 0..3 share kRpmGridA and the idle characteristic uses kRpmGridB. Any other
// value, 4 included, gets an empty span, which mapValueAt and cellReadout treat as having no grid.
std::span<const double> cellGridPoints(int characteristic) {
  if (characteristic >= 0 && characteristic < 4) return kRpmGridA;
  if (characteristic == kIdleCharacteristic) return kRpmGridB;
  return {};
}

int cellGridCurves(int characteristic) {
  if (characteristic >= 0 && characteristic < 4) return kGridLoadCurves;
  return characteristic == kIdleCharacteristic ? 1 : 0;
}

// Returns 0 for an empty grid, for rpm at or below the first point, and for NaN rpm, since the
// negated comparison is true for NaN. Example with points 1000 and 1500: rpm 1300 is 200 from the
// upper point and 300 from the lower, so index 1 is returned; rpm 1250 ties and gives 0.
int nearestGridPoint(std::span<const double> grid, double rpm) {
  if (grid.empty() || !(rpm > grid.front())) return 0;
  const auto upper = std::lower_bound(grid.begin(), grid.end(), rpm);
  // Above the last point, the last index is held.
  if (upper == grid.end()) return static_cast<int>(grid.size()) - 1;
  const auto i = static_cast<int>(upper - grid.begin());
  // Halfway between two points goes to the lower one.
  return (*upper - rpm) < (rpm - grid[static_cast<std::size_t>(i) - 1]) ? i : i - 1;
}

// Work mode 2 maps to the single idle curve on kRpmGridB. Mode 3 maps to load characteristic
// flagByte & 3 (0..3), a load curve and a kRpmGridA point. Every other mode returns none; the log
// analysis then books those records under the stopped, cranking or other tallies.
std::optional<CellIndex> cellOf(const AnalysisSample& s) {
  switch (s.workMode()) {
    case 2: return CellIndex{kIdleCharacteristic, 1, nearestGridPoint(kRpmGridB, s.engineSpeed)};
    case 3: {
      // The load curve the map editor follows: the load point truncated, 1..16.
      // Clamped before the conversion, so that a damaged record's huge value stays defined.
      const double load =
          std::isfinite(s.loadPoint) ? std::clamp<double>(s.loadPoint, 1.0, kGridLoadCurves) : 1.0;
      // Truncates toward zero, so a load point of 7.9 gives curve 7; a NaN or infinite load point
      // counts as curve 1.
      const int curve = static_cast<int>(load);
      return CellIndex{s.flagByte & 3, curve, nearestGridPoint(kRpmGridA, s.engineSpeed)};
    }
    default: return std::nullopt;
  }
}

// Uses the same search as nearestGridPoint but interpolates. At or below the first point (or NaN
// rpm) it returns the first value, and above the last point the last value. Example: points 1000
// and 2000 holding 10 and 20, rpm 1250, gives 10 + 0.25·10 = 12.5. A characteristic without a grid
// yields 0.
double mapValueAt(const CalibrationSet& map, const CellIndex& cell, double rpm) {
  const auto grid = cellGridPoints(cell.characteristic);
  if (grid.empty()) return 0;
  const int slot = CalibrationSet::slotOf(cell.characteristic, cell.loadCurve);
  if (!(rpm > grid.front())) return map.value(slot, 0);
  const auto upper = std::lower_bound(grid.begin(), grid.end(), rpm);
  if (upper == grid.end()) return map.value(slot, static_cast<int>(grid.size()) - 1);
  const auto i = static_cast<int>(upper - grid.begin());
  const double x0 = grid[static_cast<std::size_t>(i) - 1];
  const double x1 = *upper;
  const double y0 = map.value(slot, i - 1);
  const double y1 = map.value(slot, i);
  return y0 + (rpm - x0) / (x1 - x0) * (y1 - y0);
}

// Every index is clamped into the array, so an out-of-range CellIndex reaches an edge cell instead
// of going out of bounds. loadCurve is 1-based and is shifted to 0-based here. Example: {7, 0, 30}
// lands on characteristic 5, load curve 1, point 26.
CellStats& CellGrid::at(const CellIndex& c) {
  const auto ch = static_cast<std::size_t>(std::clamp(c.characteristic, 0, kGridCharacteristics - 1));
  const auto lc = static_cast<std::size_t>(std::clamp(c.loadCurve, 1, kGridLoadCurves) - 1);
  const auto pt = static_cast<std::size_t>(std::clamp(c.point, 0, kGridPoints - 1));
  return m_cells[ch][lc][pt];
}

// Reuses the non-const overload, which only computes an index and returns a reference; the cast
// only drops the qualifier for that call.
const CellStats& CellGrid::at(const CellIndex& c) const {
  return const_cast<CellGrid*>(this)->at(c);
}

// Walks the whole array rather than visitedCells, and adds the three apart tallies, so every
// record counted anywhere is included.
std::uint64_t CellGrid::totalRecords() const {
  std::uint64_t n = stopped.records + cranking.records + other.records;
  for (const auto& ch : m_cells)
    for (const auto& curve : ch)
      for (const auto& cell : curve) n += cell.records;
  return n;
}

double CellGrid::totalSeconds() const {
  double s = stopped.seconds + cranking.seconds + other.seconds;
  for (const auto& ch : m_cells)
    for (const auto& curve : ch)
      for (const auto& cell : curve) s += cell.seconds;
  return s;
}

// An out-of-range characteristic gives 0, and so does one with no visited cell.
std::uint64_t CellGrid::maxRecords(int characteristic) const {
  std::uint64_t m = 0;
  if (characteristic < 0 || characteristic >= kGridCharacteristics) return 0;
  for (const auto& curve : m_cells[static_cast<std::size_t>(characteristic)])
    for (const auto& cell : curve) m = std::max(m, cell.records);
  return m;
}

double CellGrid::maxSeconds(int characteristic) const {
  double m = 0;
  if (characteristic < 0 || characteristic >= kGridCharacteristics) return 0;
  for (const auto& curve : m_cells[static_cast<std::size_t>(characteristic)])
    for (const auto& cell : curve) m = std::max(m, cell.seconds);
  return m;
}

// Loop bounds come from cellGridPoints and cellGridCurves, not from the array size. So
// characteristic 4 and array slots past a grid's real points are never listed, and every listed
// point is a valid index into its grid.
std::vector<CellIndex> CellGrid::visitedCells() const {
  std::vector<CellIndex> cells;
  for (int ch = 0; ch < kGridCharacteristics; ++ch) {
    const int points = static_cast<int>(cellGridPoints(ch).size());
    for (int lc = 1; lc <= cellGridCurves(ch); ++lc) {
      for (int pt = 0; pt < points; ++pt) {
        if (at(ch, lc, pt).visited()) cells.push_back({ch, lc, pt});
      }
    }
  }
  return cells;
}

// Both grids have the same fixed shape, so cells line up index for index.
void CellGrid::add(const CellGrid& o) {
  stopped.records += o.stopped.records;
  stopped.seconds += o.stopped.seconds;
  cranking.records += o.cranking.records;
  cranking.seconds += o.cranking.seconds;
  other.records += o.other.records;
  other.seconds += o.other.seconds;
  for (std::size_t ch = 0; ch < m_cells.size(); ++ch)
    for (std::size_t lc = 0; lc < m_cells[ch].size(); ++lc)
      for (std::size_t pt = 0; pt < m_cells[ch][lc].size(); ++pt)
        m_cells[ch][lc][pt].add(o.m_cells[ch][lc][pt]);
}

// A cell qualifies only with at least minRecords records, a known map value and a mean deviation
// strictly beyond tolerance in either direction. With tolerance 1, a cell at exactly −1.0° is left
// out.
std::vector<CellDeviation> deviatingCells(const CellGrid& grid, double tolerance, std::uint64_t minRecords) {
  std::vector<CellDeviation> out;
  for (const auto& cell : grid.visitedCells()) {
    const auto& s = grid.at(cell);
    if (s.records >= minRecords && s.hasMapValue() && std::abs(s.meanDeviation()) > tolerance) {
      out.push_back({cell, s});
    }
  }
  // Sorted by most time first, then by most records; stable_sort keeps the visitedCells order
  // among full ties.
  std::stable_sort(out.begin(), out.end(), [](const CellDeviation& a, const CellDeviation& b) {
    return a.stats.seconds != b.stats.seconds ? a.stats.seconds > b.stats.seconds
                                              : a.stats.records > b.stats.records;
  });
  return out;
}

}  // namespace zelt
