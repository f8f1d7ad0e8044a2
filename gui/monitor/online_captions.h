#pragma once

// The fixed texts of the live monitoring window and of the extra gauges window, shown exactly as
// they stand.
namespace zelt::online_text {

inline constexpr const char* kCaption = "Показания микропроцессорной системы зажигания Zelt";
inline constexpr const char* kAddCaption = "Дополнительные данные Zelt";

// Pages.
inline constexpr const char* kPribor = "Основная информация";
inline constexpr const char* kExtras = "Дополнительная информация";
inline constexpr const char* kAnalisator = "Анализатор";

// The bar below the pages.
inline constexpr const char* kSpeed = "Скорость   показа";
inline constexpr const char* kWorkMode = "Режим работы:";
inline constexpr const char* kLabelCount = "M:";
inline constexpr const char* kAddOnline = "Дополнительно";

// Chart.
inline constexpr const char* kLeftAxis = "УОЗ,Расход,V";
inline constexpr const char* kRightAxis = "RPMx10,Ускорение,Детонация,P,T";
inline constexpr const char* kShowPoint = "Точки";
inline constexpr const char* kGraph3D = "3D";
inline constexpr const char* kShowPointA = "Показать точки";
inline constexpr const char* kClearGraph = "Очистить графики";
inline constexpr const char* kLabel = "Метка";

// Analyzer chart.
inline constexpr const char* kChannels = "Каналы";
inline constexpr const char* kAdc = "АЦП";

// The readout labels' captions.
inline constexpr const char* kRpmV = "Обороты:";
inline constexpr const char* kRasV = "Расход:";
inline constexpr const char* kDdV = "Детонация:";
inline constexpr const char* kTmpV = "Температура:";
inline constexpr const char* kDateV = "Дата:";
inline constexpr const char* kTimeV = "Время:";
inline constexpr const char* kNapV = "Напряжение:";
inline constexpr const char* kPlrV = "Давление:";
inline constexpr const char* kUozV = "УОЗ:";
inline constexpr const char* kUskV = "Ускорение:";
inline constexpr const char* kCrdV = "Накопление:";

}  // namespace zelt::online_text
