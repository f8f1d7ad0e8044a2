/*
 * Holds the fixed texts of the map table window as compile-time string views. This covers
 * operation names that also serve as history step labels, and pieces of longer messages joined
 * with counts and values. It also has paste and selection errors with %-numbered placeholders and
 * the reasons shown when the surface view has no OpenGL. A second block of the same namespace adds
 * the captions for what the cells show.
 */
#pragma once

#include <string_view>

// Texts of the map table window "Таблица УОЗ": its controls, its history steps and what it says
// about clamped values and pasted text (UTF-8).
namespace zelt::text {

inline constexpr std::string_view kTableWindowCaption = "Таблица УОЗ";
inline constexpr std::string_view kTableButton = "Таблица";
// The hint includes the window's shortcut, Ctrl+T, in brackets.
inline constexpr std::string_view kTableButtonHint = "Таблица и поверхность характеристики (Ctrl+T)";

// Operations on the selection (buttons and history steps alike).
inline constexpr std::string_view kTableSetTo = "Установить";
inline constexpr std::string_view kTableAdd = "Прибавить";
inline constexpr std::string_view kTableSubtract = "Вычесть";
// The percent sign is part of the operation's name.
inline constexpr std::string_view kTablePercent = "Умножить, %";
inline constexpr std::string_view kTableInterpolateRows = "Интерполяция по строкам";
inline constexpr std::string_view kTableInterpolateColumns = "Интерполяция по столбцам";
inline constexpr std::string_view kTableInterpolateBoth = "Интерполяция по углам";
inline constexpr std::string_view kTableSmooth = "Сгладить";
inline constexpr std::string_view kTableCopy = "Копировать";
inline constexpr std::string_view kTablePaste = "Вставить";
inline constexpr std::string_view kTableTyped = "Ввод";
// Ends with a colon, as a label placed before an input field.
inline constexpr std::string_view kTableArgument = "Значение:";
inline constexpr std::string_view kTableShowShares = "Доля времени из анализа";

// History steps: "Таблица: Прибавить 1,5° — Бензин 1, расход 3–5, 1221–2441 об/мин".
inline constexpr std::string_view kTableStepPrefix = "Таблица: ";
// Has a leading comma and space, and the range of load curves follows it.
inline constexpr std::string_view kTableStepLoadCurves = ", расход ";
// The leading space puts a gap between the number and the sign. For example, "110" + " %" gives
// "110 %".
inline constexpr std::string_view kTableStepPercent = " %";

// Clamps: "Значения ограничены: 3 ниже 0, 2 выше 60, 4 округлено до шага 0,5."
inline constexpr std::string_view kClampPrefix = "Значения ограничены: ";
// Each clamp piece has spaces on both sides. A count goes in front of the piece and the limit
// after it, so "3" + " ниже " + "0" gives "3 ниже 0".
inline constexpr std::string_view kClampBelow = " ниже ";
inline constexpr std::string_view kClampAbove = " выше ";
inline constexpr std::string_view kClampOffStep = " округлено до шага ";
// The count of values that were not numbers goes in front, and the value put in their place goes
// after.
inline constexpr std::string_view kClampNotNumber = " не числа заменены на ";
// Used on its own, without the clamp prefix.
inline constexpr std::string_view kNothingChanged = "Ничего не изменилось.";

// Bad paste or selection: nothing changes and the window says why.
inline constexpr std::string_view kPasteEmpty = "Буфер обмена пуст.";
// %1 is the row, %2 the column and %3 the text that could not be read as a number.
inline constexpr std::string_view kPasteNotNumber = "Строка %1, столбец %2: «%3» — не число.";
inline constexpr std::string_view kPasteRagged = "Строки вставляемого текста разной длины.";
// %1 by %2 is the pasted block and %3 by %4 the selection. For example, 2, 3, 4 and 1 give
// "Вставляемый блок 2×3 не совпадает с выделением 4×1".
inline constexpr std::string_view kPasteShape =
    "Вставляемый блок %1×%2 не совпадает с выделением %3×%4 (строки×столбцы).";
inline constexpr std::string_view kPasteOutside = "Вставляемый блок %1×%2 не помещается в таблицу от выбранной ячейки.";
// Each interpolation and smoothing message states the same minimum of three cells along the
// direction it works in.
inline constexpr std::string_view kInterpolateNeedsColumns =
    "Для интерполяции по строкам выделите не меньше трёх столбцов.";
inline constexpr std::string_view kInterpolateNeedsRows =
    "Для интерполяции по столбцам выделите не меньше трёх строк.";
inline constexpr std::string_view kInterpolateNeedsBlock =
    "Для интерполяции по углам выделите не меньше трёх строк или трёх столбцов.";
inline constexpr std::string_view kSmoothNeedsBlock =
    "Сглаживание меняет только ячейки внутри выделения: выделите не меньше трёх ячеек в строке или столбце.";
inline constexpr std::string_view kNotANumber = "«%1» — не число.";

// The surface's place when it cannot be drawn.
inline constexpr std::string_view kSurfaceNoOpenGL =
    "Поверхность не показана: OpenGL недоступен (%1). Таблица работает без неё.";
inline constexpr std::string_view kSurfaceOffscreen = "платформа без экрана";
inline constexpr std::string_view kSurfaceNoContext = "не удалось создать контекст OpenGL";
// Titles for the two axes of the surface: load along one axis and the curve row along the other.
inline constexpr std::string_view kSurfaceLoadAxis = "Расход";
inline constexpr std::string_view kSurfaceRowAxis = "Кривая";

}  // namespace zelt::text

namespace zelt::text {
// What the cells show.
inline constexpr std::string_view kCellShowsValue = "Значение";
// The third choice, "Значение и доля", combines the first two.
inline constexpr std::string_view kCellShowsShare = "Доля времени, %";
inline constexpr std::string_view kCellShowsBoth = "Значение и доля";
inline constexpr std::string_view kCellShowsLabel = "В ячейках:";
// «Показывать на карте» is quoted as a mark that is set when logs are analysed.
inline constexpr std::string_view kNoAnalysis = "Доли времени появятся после анализа логов с отметкой «Показывать на карте».";
}  // namespace zelt::text
