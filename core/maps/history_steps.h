#pragma once

#include <string>
#include <string_view>

namespace zelt {

// Short descriptions of the steps of the map's history (UTF-8), e.g.
// "Сдвиг кривой Бензин 1, расход 5: +1,5°".

// "Бензин 1, расход 5" for a load curve, "Пусковая" for a single curve.
[[nodiscard]] std::string curveName(int characteristic, int loadCurve);
// A signed number without trailing zeros: "+1,5", "-2", "0".
[[nodiscard]] std::string signedDecimal(double value, char decimalSeparator);
// A point set by keys or by a drag: the shift of the selected point, in degrees (ms for dwell).
[[nodiscard]] std::string pointShiftStep(int characteristic, int loadCurve, double shift,
                                         char decimalSeparator);
// One point set by keys or by a drag, named with its place on the grid:
// "Точка Бензин 1, расход 5, 1221 об/мин: +0,5°".
[[nodiscard]] std::string onePointStep(int characteristic, int loadCurve, double x, double shift,
                                       char decimalSeparator);
// "Изменить на +2°: Бензин 1", "Установить на 20°: Бензин 1".
[[nodiscard]] std::string changeByStep(int characteristic, double value, char decimalSeparator);
[[nodiscard]] std::string setToStep(int characteristic, double value, char decimalSeparator);
// "Копировать в Газ 1: Бензин 1".
[[nodiscard]] std::string copyToStep(int source, int target);
[[nodiscard]] std::string clearSelectedStep(int characteristic);
[[nodiscard]] std::string autoBuildStep(int characteristic);
[[nodiscard]] std::string pasteStep(int characteristic, int loadCurve);
// A step with a fixed text and one detail: "Загрузка из файла car.zfd".
[[nodiscard]] std::string stepWith(std::string_view text, std::string_view detail);
// Taking the other map's values: one point, a curve, a characteristic.
[[nodiscard]] std::string takePointStep(int characteristic, int loadCurve, double x);
[[nodiscard]] std::string takeCurveStep(int characteristic, int loadCurve);
[[nodiscard]] std::string takeCharacteristicStep(int characteristic);

}  // namespace zelt
