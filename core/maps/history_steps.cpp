/*
 * Builds the short descriptions of the map history's steps from fixed texts, characteristic names
 * and formatted numbers. Each step begins with its fixed text. curveName appends the load curve
 * number only for load characteristics. Shifts go through signedDecimal and then a unit chosen by
 * characteristic. Point steps name their grid x, rounded to a whole number, and add an rpm suffix
 * only when characteristicOverRpm is true.
 */
#include "maps/history_steps.h"

#include <cmath>

#include "maps/characteristic_profile.h"
#include "maps/map_diff.h"
#include "maps/map_editor_state.h"
#include "text/history_texts.h"

namespace zelt {
namespace {

// Only characteristic 7 is given in milliseconds; every other index gets degrees.
std::string unitOf(int characteristic) {
  return std::string(characteristic == 7 ? text::kStepMilliseconds : text::kStepDegrees);
}

std::string wholeNumber(double x) {
  // llround rounds halves away from zero, so a grid x of 1220.5 reads "1221". Going through long
  // long keeps to_string from printing the fraction it would show for a double.
  return std::to_string(static_cast<long long>(std::llround(x)));
}

}  // namespace

std::string curveName(int characteristic, int loadCurve) {
  std::string name = characteristicName(characteristic);
  // Single curves get the characteristic name alone, so loadCurve is ignored for them.
  if (isLoadCharacteristic(characteristic)) {
    name += text::kStepLoadCurve;
    name += std::to_string(loadCurve);
  }
  return name;
}

std::string signedDecimal(double value, char decimalSeparator) {
  const std::string digits = formatDecimal(value, decimalSeparator);
  // The plus sign goes only on positive values whose printed form is not "0". For example,
  // 0.0000001 prints as "0" at six decimals and stays unsigned. Negative values already carry "-"
  // from formatDecimal.
  return value > 0 && digits != "0" ? "+" + digits : digits;
}

std::string pointShiftStep(int characteristic, int loadCurve, double shift, char decimalSeparator) {
  return std::string(text::kStepPointShift) + curveName(characteristic, loadCurve) + ": " +
         signedDecimal(shift, decimalSeparator) + unitOf(characteristic);
}

std::string onePointStep(int characteristic, int loadCurve, double x, double shift, char decimalSeparator) {
  std::string step =
      std::string(text::kStepOnePoint) + curveName(characteristic, loadCurve) + ", " + wholeNumber(x);
  // The rpm suffix is added only when the characteristic's grid is one of the two rpm grids.
  if (characteristicOverRpm(characteristic)) step += text::kStepRpm;
  return step + ": " + signedDecimal(shift, decimalSeparator) + unitOf(characteristic);
}

std::string changeByStep(int characteristic, double value, char decimalSeparator) {
  return std::string(text::kStepChangeBy) + signedDecimal(value, decimalSeparator) + unitOf(characteristic) +
         ": " + characteristicName(characteristic);
}

std::string setToStep(int characteristic, double value, char decimalSeparator) {
  return std::string(text::kStepSetTo) + formatDecimal(value, decimalSeparator) + unitOf(characteristic) +
         ": " + characteristicName(characteristic);
}

std::string copyToStep(int source, int target) {
  return std::string(text::kStepCopyTo) + characteristicName(target) + ": " + characteristicName(source);
}

std::string clearSelectedStep(int characteristic) {
  return std::string(text::kStepClearSelected) + characteristicName(characteristic);
}

std::string autoBuildStep(int characteristic) {
  return std::string(text::kStepAutoBuild) + characteristicName(characteristic);
}

std::string pasteStep(int characteristic, int loadCurve) {
  return std::string(text::kStepPaste) + curveName(characteristic, loadCurve);
}

std::string stepWith(std::string_view text, std::string_view detail) {
  return std::string(text) + std::string(detail);
}

std::string takePointStep(int characteristic, int loadCurve, double x) {
  std::string step =
      std::string(text::kStepTakePoint) + curveName(characteristic, loadCurve) + ", " + wholeNumber(x);
  if (characteristicOverRpm(characteristic)) step += text::kStepRpm;
  return step;
}

std::string takeCurveStep(int characteristic, int loadCurve) {
  return std::string(text::kStepTakeCurve) + curveName(characteristic, loadCurve);
}

std::string takeCharacteristicStep(int characteristic) {
  return std::string(text::kStepTakeCharacteristic) + characteristicName(characteristic);
}

}  // namespace zelt
