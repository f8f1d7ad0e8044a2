/*
 * Turns a CellGrid into text: a CSV export and a one-line readout for a single cell. Both format
 * every figure through analysisNumber. It gives fixed decimals with trailing zeros removed, falls
 * back to %g when fixed notation does not fit its buffer, and returns an empty string for
 * non-finite values, so such fields stay empty in the CSV. The CSV follows the visitedCells order
 * and ends with the three apart tallies.
 */
#include "analysis/grid_report.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "text/analysis_texts.h"
#include "text/maps_texts.h"

namespace zelt {
namespace {

// Fourteen columns; both kinds of data row below emit exactly fourteen comma-separated fields.
constexpr const char* kCsvHeader =
    "characteristic,characteristic_name,rpm,load_curve,records,seconds,mean_advance,advance_spread,"
    "mean_coolant,coolant_spread,advance_limited_share,rev_limiter_share,map_advance,deviation";

// A share from 0 to 1 as a percentage with one decimal; 0.1234 gives "12.3 %".
std::string percent(double share) {
  return analysisNumber(share * 100.0, 1) + " %";
}

}  // namespace

// Examples: 2.500 with 3 decimals gives "2.5" and 3.0 gives "3". With 1 decimal, −0.04 rounds to
// "-0.0", is trimmed to "-0" and is then shown as "0".
std::string analysisNumber(double value, int decimals) {
  if (!std::isfinite(value)) return "";
  char buf[64];
  // Very large magnitudes do not fit 64 bytes in fixed form; to_chars then reports an error and
  // the %g branch is taken.
  const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, decimals);
  if (r.ec != std::errc{}) {
    // Too long written out in full (a damaged log's value): the short form.
    std::snprintf(buf, sizeof buf, "%g", value);
    return buf;
  }
  std::string text(buf, r.ptr);
  // Trailing zeros are trimmed only when a decimal point is present, so "100" written with 0
  // decimals keeps its zeros.
  if (text.find('.') != std::string::npos) {
    while (text.back() == '0') text.pop_back();
    if (text.back() == '.') text.pop_back();
  }
  if (text == "-0") text = "0";
  return text;
}

std::string cellGridCsv(const CellGrid& grid) {
  std::string out = std::string(kCsvHeader) + "\n";
  for (const auto& cell : grid.visitedCells()) {
    const auto& s = grid.at(cell);
    // The rpm shown is the cell's grid point, not the records' own speeds. visitedCells only
    // yields points inside their grid, so the index is in range.
    const double rpm = cellGridPoints(cell.characteristic)[static_cast<std::size_t>(cell.point)];
    // The map and deviation fields stay empty when no record of the cell had a map value, which
    // keeps the column count fixed.
    out += std::to_string(cell.characteristic) + "," + characteristicName(cell.characteristic) + "," +
           analysisNumber(rpm, 0) + "," + std::to_string(cell.loadCurve) + "," + std::to_string(s.records) +
           "," + analysisNumber(s.seconds) + "," + analysisNumber(s.meanAdvance()) + "," +
           analysisNumber(s.advanceSpread()) + "," + analysisNumber(s.meanCoolant()) + "," +
           analysisNumber(s.coolantSpread()) + "," + analysisNumber(s.advanceLimitedShare(), 4) + "," +
           analysisNumber(s.revLimitedShare(), 4) + "," +
           (s.hasMapValue() ? analysisNumber(s.meanMapValue()) : std::string()) + "," +
           (s.hasMapValue() ? analysisNumber(s.meanDeviation()) : std::string()) + "\n";
  }
  const std::pair<std::string_view, const ApartStats*> apart[] = {
      {kStoppedText, &grid.stopped}, {kCrankingText, &grid.cranking}, {kOtherModesText, &grid.other}};
  // Always the three rows, in the columns of the cells: no characteristic (-1), no rpm point and
  // no load curve (0), so the whole-number columns hold whole numbers in every row.
  for (const auto& [name, stats] : apart) {
    out += "-1," + std::string(name) + ",0,0," + std::to_string(stats->records) + "," +
           analysisNumber(stats->seconds) + ",,,,,,,,\n";
  }
  return out;
}

std::string cellReadout(const CellGrid& grid, const CellIndex& cell) {
  const auto points = cellGridPoints(cell.characteristic);
  // A point outside the characteristic's grid, or a characteristic with no grid, gives an empty
  // readout.
  if (cell.point < 0 || static_cast<std::size_t>(cell.point) >= points.size()) return {};
  const auto& s = grid.at(cell);
  std::string text = characteristicName(cell.characteristic);
  // The load curve is named only for characteristics with more than one curve, so the idle curve
  // shows none.
  if (cellGridCurves(cell.characteristic) > 1) {
    text += ", " + std::string(kLoadCurveItemPrefix) + std::to_string(cell.loadCurve);
  }
  text += ", " + analysisNumber(points[static_cast<std::size_t>(cell.point)], 0) + " об/мин: ";
  if (!s.visited()) return text + "не посещалась";
  const double total = grid.totalSeconds();
  text += "записей " + std::to_string(s.records) + ", время " + analysisNumber(s.seconds, 2) + " с";
  // The share is of all grid time, apart tallies included. It is skipped when the grid has no
  // time, to avoid dividing by zero.
  if (total > 0) text += " (" + percent(s.seconds / total) + ")";
  text += ", УОЗ " + analysisNumber(s.meanAdvance(), 1) + " ± " + analysisNumber(s.advanceSpread(), 1) + "°";
  if (s.hasMapValue()) {
    const double d = s.meanDeviation();
    const std::string shown = analysisNumber(d, 1);
    // The plus sign is added only when the rounded text is not "0", so a deviation of 0.04 reads
    // "0°" rather than "+0°".
    text += ", по карте " + analysisNumber(s.meanMapValue(), 1) + "° (" + (d > 0 && shown != "0" ? "+" : "") +
            shown + "°)";
  }
  text += ", ОЖ " + analysisNumber(s.meanCoolant(), 0) + " °C";
  text += ", ограничение УОЗ " + percent(s.advanceLimitedShare());
  text += ", ограничение оборотов " + percent(s.revLimitedShare());
  return text;
}

}  // namespace zelt
