#pragma once

#include <array>
#include <string_view>

// Fixed texts of the log viewer (UTF-8).
namespace zelt {

inline constexpr std::string_view kLogViewWindowTitle = "Просмотр журнала";
inline constexpr std::string_view kLogViewButtonText = "Просмотр журнала";

// Notes on a log that opened only in part; each takes a number where %1 stands.
inline constexpr std::string_view kLogViewTrailingBytes =
    "Журнал обрывается: последние %1 байт не составляют целой записи и не показаны.";
inline constexpr std::string_view kLogViewDamagedTimes =
    "Записей с испорченным временем: %1; они не показаны.";
inline constexpr std::string_view kLogViewReadStopped =
    "Журнал прочитан не до конца: файл перестал читаться после записи %1.";
inline constexpr std::string_view kLogViewEmpty = "В журнале нет ни одной целой записи.";

// Channels the viewer draws, in the order of `ViewChannel`.
inline constexpr std::array<std::string_view, 7> kViewChannelTexts = {
    "Обороты", "УОЗ", "Нагрузка", "Температура ОЖ", "Напряжение", "Скорость", "Давление",
};
inline constexpr std::array<std::string_view, 7> kViewChannelUnits = {
    "об/мин", "°", "", "°C", "В", "км/ч", "кПа",
};
// Lamp bands, in the order of `ViewLamp`.
inline constexpr std::array<std::string_view, 8> kViewLampTexts = {
    "Ограничение оборотов", "Концевик ХХ", "Выход ЭПХХ",         "Силовой выход",
    "Ограничение УОЗ",      "Ошибка ДАД",  "Сбой синхронизации", "Сброс WDT",
};
inline constexpr std::string_view kViewLampsText = "Лампы";
inline constexpr std::string_view kViewModeText = "Режим";

}  // namespace zelt
