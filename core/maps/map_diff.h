#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "maps/calibration_set.h"
#include "maps/characteristic_name.h"
#include "maps/map_image.h"
#include "params/param_image.h"

namespace zelt {

// One point of the calibration set that differs between two maps.
struct CurvePointDifference {
  int characteristic = 0;  // 0..7, as the selector lists them
  int loadCurve = 0;       // 1..16 for the load characteristics, 0 for the single curves
  int position = 0;        // 0-based point of the curve
  double x = 0;            // the point's engine speed (temperature, voltage for the last two)
  double ours = 0;
  double theirs = 0;
  bool operator==(const CurvePointDifference&) const = default;
};

// One field of the parameter image that differs, by its caption, with both values decoded as
// the parameters windows show them. Bytes and bits no field covers are named by their offset.
struct ParamFieldDifference {
  std::string caption;  // UTF-8
  double ours = 0;
  double theirs = 0;
  bool operator==(const ParamFieldDifference&) const = default;
};

struct MapDifference {
  std::vector<CurvePointDifference> points;
  std::vector<ParamFieldDifference> params;
  [[nodiscard]] bool empty() const { return points.empty() && params.empty(); }
};

// Every point of the eight characteristics (all 27 points of a load curve, 18 of the start and
// idle curves, 16 of temperature and dwell) whose values differ, in characteristic, load curve
// and point order. Values are compared exactly; two values that are not numbers are equal.
[[nodiscard]] std::vector<CurvePointDifference> diffCalibrationSets(const CalibrationSet& ours,
                                                                    const CalibrationSet& theirs);
// Every field of the parameter image whose bytes differ, in image order.
[[nodiscard]] std::vector<ParamFieldDifference> diffParamImages(const ParamImage& ours,
                                                                const ParamImage& theirs);
[[nodiscard]] MapDifference diffMaps(const MapImage& ours, const MapImage& theirs);

// Whether the characteristic's x axis is the engine speed (false for temperature and dwell).
[[nodiscard]] bool characteristicOverRpm(int characteristic);

// Taking the other map's values into ours: one point, one curve (all its points), or every
// curve of a characteristic. Values are taken as they are, so a later diff shows them equal.
void takePoint(CalibrationSet& ours, const CalibrationSet& theirs, int characteristic, int loadCurve,
               int position);
void takeCurve(CalibrationSet& ours, const CalibrationSet& theirs, int characteristic, int loadCurve);
void takeCharacteristic(CalibrationSet& ours, const CalibrationSet& theirs, int characteristic);

// A whole map read from a file for comparing: every curve the file holds and, for a .zfd file
// with the right magic, its parameter image.
struct ComparedMap {
  MapImage map;
  bool hasParams = false;
  std::string error;  // the file could not be read (UTF-8); nothing else is meaningful then
};
// `kvzTarget`: the load characteristic 0..3 that receives a .kvz file's curves.
[[nodiscard]] ComparedMap readMapForCompare(const std::filesystem::path& fileName, int kvzTarget = 0);

}  // namespace zelt
