#pragma once

// Texts of the speed taken from a GPS receiver: the settings window's status line and the live
// window's speed readout.
namespace zelt::texts {

inline constexpr const char* kGpsPortSetting = "Настройка порта GPS";
inline constexpr const char* kGpsPortCaption = "Порт GPS:";
inline constexpr const char* kGpsStateOff = "Скорость по GPS не измеряется";
inline constexpr const char* kGpsStatePortClosed = "Порт GPS закрыт: он открывается при подключении к блоку";
inline constexpr const char* kGpsStateNoFix = "Порт GPS открыт, приёмник не определил местоположение (нет фиксации)";
inline constexpr const char* kGpsStateFix = "GPS: местоположение определено, скорость ";
inline constexpr const char* kKmh = " км/ч";
inline constexpr const char* kVehicleSpeed = "Скорость:";

}  // namespace zelt::texts
