#pragma once

#include <QString>
#include <string_view>

// Captions of the parameters windows that the program's fixed texts do not name: the titles of
// the groups that hold the controls. The fixed texts themselves are in core/text/params_texts.h.
namespace zelt::params_caption {

inline constexpr std::string_view kGeneralGroup = "Общие";
inline constexpr std::string_view kCrankSensorGroup = "Датчик положения коленчатого вала (ДПКВ)";
inline constexpr std::string_view kHallSensorGroup = "Датчик Холла";
inline constexpr std::string_view kTemperatureGroup = "Датчик температуры (ДТ)";
inline constexpr std::string_view kIdleGroup = "Холостой ход";
inline constexpr std::string_view kPressureGroup = "Датчик абсолютного давления (ДАД)";
inline constexpr std::string_view kBuzzerGroup = "Звуковой сигнал";
inline constexpr std::string_view kSwitchesGroup = "Режимы и датчики";
inline constexpr std::string_view kOutputsGroup = "Выходы";

// A fixed text of the program as a QString.
[[nodiscard]] inline QString qt(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace zelt::params_caption
