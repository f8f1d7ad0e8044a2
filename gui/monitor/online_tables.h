#pragma once

#include <array>

#include "gauge/gauge_types.h"
#include "monitor/live_history.h"

// The fixed layout of the live monitoring window: its dials, chart series, series toggles and
// lamps. A dial X, its series X_S, its value label X_V and its toggle X_G share the stem X.
namespace zelt::online_table {

struct DialRow {
  const char* name;
  const char* caption;
  const char* unit;
  int left;
  int top;
  int posBegin;
  double scale;
  float posScale;
  double indMinimum;
  double indMaximum;
  int mainTicks;
  Rgb arrow;
  Rgb circle;
  bool middleZone;
  HistoryChannel channel;  // the value it shows, from the newest history slot
};

// Every dial is 155 × 155.
inline constexpr int kDialSize = 155;

inline constexpr std::array<DialRow, 8> kDials = {{
    {"TMP", "Темпер.", "С", 0, 0, -30, 120, 1, 80, 100, 12, vcl::kOlive, vcl::kYellow, true,
     HistoryChannel::CoolantTemperature},
    {"RAS", "Расход", "", 156, 0, 0, 16, 1, 1, 15, 16, vcl::kBlue, vcl::kYellow, true,
     HistoryChannel::LoadPoint},
    {"PLR", "Давление", "кПа", 312, 0, 0, 250, 1, 25, 100, 10, vcl::kMoneyGreen, vcl::kBlue, true,
     HistoryChannel::ManifoldPressure},
    {"NAP", "Напряжение", "V", 468, 0, 0, 18, 1, 8, 14, 9, vcl::kGreen, vcl::kBlue, true,
     HistoryChannel::SupplyVoltage},
    {"RPM", "RPMх100", "об/мин", 0, 157, 0, 195, 100, 50, 60, 13, vcl::kTeal, vcl::kBlue, true,
     HistoryChannel::DisplaySpeed},
    {"UOZ", "УОЗ", "Град. ПКВ", 156, 157, 0, 60, 1, 55, 55, 12, vcl::kRed, vcl::kBlue, false,
     HistoryChannel::AdvanceAngle},
    {"USK", "Ускорение", "x10", 312, 157, 0, 300, 10, 30, 90, 10, vcl::kSkyBlue, vcl::kBlue, true,
     HistoryChannel::Acceleration},
    {"DD", "Детонация", "", 468, 157, 0, 255, 1, 20, 100, 11, vcl::kBlack, vcl::kBlue, true,
     HistoryChannel::KnockLevel},
}};

struct SeriesRow {
  const char* name;
  const char* title;
  bool rightAxis;
  const char* dial;  // the dial whose arrow colour it takes, or null for `fixedColor`
  Rgb fixedColor;
  HistoryChannel channel;
};

// In the order the chart draws them.
inline constexpr std::array<SeriesRow, 10> kSeries = {{
    {"UOZ_S", "УОЗ", false, "UOZ", {}, HistoryChannel::AdvanceAngle},
    {"RPM_S", "Обороты", true, "RPM", {}, HistoryChannel::DisplaySpeed},
    {"RAS_S", "Расход", false, "RAS", {}, HistoryChannel::LoadPoint},
    {"USK_S", "Ускорение", true, "USK", {}, HistoryChannel::Acceleration},
    {"PLR_S", "Давление", true, "PLR", {}, HistoryChannel::ManifoldPressure},
    {"NAP_S", "Напряжение", false, "NAP", {}, HistoryChannel::SupplyVoltage},
    {"DD_S", "Детонация", true, "DD", {}, HistoryChannel::KnockLevel},
    {"TMP_S", "Температура", true, "TMP", {}, HistoryChannel::CoolantTemperature},
    {"CRD_S", "Накопление", false, nullptr, vcl::kAqua, HistoryChannel::ChargeValue},
    {"Debug", "DEBUG", false, nullptr, vcl::kFuchsia, HistoryChannel::DebugWord},
}};

struct ToggleRow {
  const char* name;
  const char* caption;
  const char* shortcut;
};

// In the order of the chart's popup menu. The pressure toggle has a key of its own: the knock
// toggle's Ctrl+Alt+D stays with the knock series.
inline constexpr std::array<ToggleRow, 9> kToggles = {{
    {"NAP_G", "Напряжение", "Ctrl+Alt+N"},
    {"PLR_G", "Давление ", "Ctrl+Alt+P"},
    {"RAS_G", "Расход", "Ctrl+Alt+R"},
    {"RPM_G", "Обороты ", "Ctrl+Alt+O"},
    {"DD_G", "Детонация", "Ctrl+Alt+D"},
    {"TMP_G", "Температура", "Ctrl+Alt+T"},
    {"UOZ_G", "УОЗ", "Ctrl+Alt+U"},
    {"USK_G", "Ускорение", "Ctrl+Alt+K"},
    {"CRD_G", "Накопление", "Ctrl+Alt+Y"},
}};

struct LampRow {
  const char* name;
  const char* text;
  int bit;              // of the error byte or the flag byte; −1: driven by nothing
  bool error;           // error byte (with a counter) or flag byte
  const char* counter;  // the counter label, or null
};

inline constexpr std::array<LampRow, 9> kLamps = {{
    {"ERR_LIM_UOZ", "Ограничение УОЗ:", 0, true, "ERR_LIM_UOZ_V"},
    {"ERR_DAD", "Ошибка ДАД:", 1, true, "ERR_DAD_V"},
    {"ERR_NO", "Сбой синхронизации штифта НО:", 2, true, "ERR_NO_V"},
    {"ERR_WDT", "Сброс по сторожевому таймеру:", 7, true, "ERR_WDT_V"},
    {"FLAG_LIM_RPM", "Ограничение оборотов", 2, false, nullptr},
    {"FLAG_HH", "Концевик холостого хода", 3, false, nullptr},
    {"FLAG_EPHH", "Выход ЭПХХ", 4, false, nullptr},
    {"FLAG_AUX", "Силовой выход", 5, false, nullptr},
    {"FLAG_NU", "Режим начального угла", -1, false, nullptr},
}};

}  // namespace zelt::online_table
