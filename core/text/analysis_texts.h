#pragma once

#include <array>
#include <string_view>

// Fixed texts of the log analysis (UTF-8).
namespace zelt {

inline constexpr std::string_view kAnalysisWindowTitle = "Анализ журналов";
inline constexpr std::string_view kAnalysisButtonText = "Анализ журналов";

// Comparison of runs before and after a change of the map.
inline constexpr std::string_view kNoRunsToCompareText = "нет заездов для сравнения";
inline constexpr std::string_view kTooFewRunsText = "мало заездов, нужно не меньше трёх с каждой стороны";
inline constexpr std::string_view kFasterText = "после изменения карты быстрее на";
inline constexpr std::string_view kSlowerText = "после изменения карты медленнее на";
inline constexpr std::string_view kSameTimeText = "без изменений";

// Units of the run kinds as the windows show them.
inline constexpr std::string_view kRunSpeedUnit = " км/ч";
inline constexpr std::string_view kRunRpmUnit = " об/мин";

// Places the engine is counted in apart from the grid.
inline constexpr std::string_view kStoppedText = "Стоп";
inline constexpr std::string_view kCrankingText = "Пуск";
inline constexpr std::string_view kOtherModesText = "Другие режимы";

// Figures of a cell, as the grid window offers them for colouring.
inline constexpr std::array<std::string_view, 6> kCellFigureTexts = {
    "Время", "Число записей", "Средний УОЗ", "Разброс УОЗ", "Отклонение от карты", "Ограничение УОЗ",
};

}  // namespace zelt
