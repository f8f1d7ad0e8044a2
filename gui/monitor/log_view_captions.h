/*
 * Names the fixed UTF-8 captions of the log viewer window, one constant per caption, hint or
 * status message. The messages with %1, %2 and %3 carry numbered placeholders that the caller
 * fills in. Each constant is inline constexpr, so every file that includes the header shares one
 * definition.
 */
#pragma once

// Captions of the log viewer window (UTF-8).
namespace zelt::log_view_text {

inline constexpr const char* kOpen = "Открыть...";
inline constexpr const char* kLog = "Журнал:";
inline constexpr const char* kWhole = "Весь журнал";
inline constexpr const char* kShowOnMap = "Показать на карте";
inline constexpr const char* kNextMoment = "Следующий момент";
inline constexpr const char* kOpenDialogTitle = "Выберите файлы логов";
inline constexpr const char* kLogFilter = "Файл логов (*.zfl)";
inline constexpr const char* kOpening = "Читается %1...";
// Takes three values in this order: the file, its record count and its length in seconds.
inline constexpr const char* kOpened = "%1: записей %2, %3 с.";
inline constexpr const char* kRefused = "%1 не открыт: %2";
// Sets out the chart's mouse and key controls. The two adjacent literals join into one string.
inline constexpr const char* kHint =
    "Колесо — масштаб, перетаскивание и стрелки — сдвиг, Home — весь журнал. "
    "Щелчок ставит курсор 1, правый щелчок — курсор 2.";
inline constexpr const char* kCursor1 = "Курсор 1";
inline constexpr const char* kCursor2 = "Курсор 2";
// Heads the column that holds cursor 2's value minus cursor 1's.
inline constexpr const char* kDifference = "2 − 1";
inline constexpr const char* kTime = "Время, с";
inline constexpr const char* kClock = "Часы";
inline constexpr const char* kRecord = "Запись";
inline constexpr const char* kMode = "Режим";
inline constexpr const char* kMapAdvance = "УОЗ по карте";
inline constexpr const char* kLabel = "Метка";
inline constexpr const char* kCell = "Ячейка";
inline constexpr const char* kMoments = "Моментов в ячейке: %1";
inline constexpr const char* kNoCell = "Двигатель в этот момент не работал по карте.";

}  // namespace zelt::log_view_text
