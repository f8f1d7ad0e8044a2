/*
 * UTF-8 texts of the log analysis window: titles, buttons, file dialog filters, status messages
 * and axis captions, each held as a plain const char*. Callers turn them into QString with
 * QString::fromUtf8, as CellGridView does for the axis and legend texts.
 */
#pragma once

// Captions of the log analysis window (UTF-8).
namespace zelt::analysis_text {

inline constexpr const char* kTitle = "Анализ журналов";
inline constexpr const char* kLogs = "Журналы (после изменения карты)";
inline constexpr const char* kBeforeLogs = "Журналы для сравнения (до изменения карты)";
inline constexpr const char* kAdd = "Добавить...";
inline constexpr const char* kRemove = "Убрать";
inline constexpr const char* kAnalyze = "Анализировать";
inline constexpr const char* kCancel = "Отмена";
inline constexpr const char* kExportCsv = "Сетка в CSV...";
inline constexpr const char* kShowOnMap = "Показывать на карте";
// The map window's context menu: the analysis's visit shares under the curve.
inline constexpr const char* kShowOnMapAction = "Доли времени из анализа журналов";
inline constexpr const char* kTolerance = "Допуск, °:";
inline constexpr const char* kOpenDialogTitle = "Выберите файлы логов";
// Qt's filter form, "name (*.ext)". The extension is the one the live window appends to a log path
// saved without a suffix.
inline constexpr const char* kLogFilter = "Файл логов (*.zfl)";
inline constexpr const char* kCsvFilter = "CSV (*.csv)";
inline constexpr const char* kCsvDialogTitle = "Сохранить сетку";
inline constexpr const char* kPageGrid = "Сетка";
inline constexpr const char* kPageDeviations = "Отклонения от карты";
inline constexpr const char* kPageRuns = "Заезды";
inline constexpr const char* kPageComparison = "Сравнение";
inline constexpr const char* kCharacteristic = "Калибровка:";
inline constexpr const char* kFigure = "Показывать:";
inline constexpr const char* kGridHint = "Наведите мышь на ячейку; щелчок выбирает точку в редакторе карты.";
inline constexpr const char* kNoLogs = "Добавьте хотя бы один журнал.";
inline constexpr const char* kWorking = "Идёт анализ...";
inline constexpr const char* kCancelled = "Анализ прерван: показано то, что успели прочитать.";
// Three placeholders, %1 to %3, filled in order by QString::arg.
inline constexpr const char* kDone = "Готово: записей %1, время %2 с, заездов %3.";
inline constexpr const char* kApart = "Стоп: %1 с, пуск: %2 с, другие режимы: %3 с.";
// Two placeholders, %1 and %2, filled in order by QString::arg.
inline constexpr const char* kLogError = "%1: %2";
inline constexpr const char* kCsvSaved = "Сетка сохранена в %1";
// Also two placeholders, %1 and %2, filled in order by QString::arg.
inline constexpr const char* kCsvFailed = "Не удается сохранить файл %1: %2";
inline constexpr const char* kAfter = "после";
inline constexpr const char* kBefore = "до";
inline constexpr const char* kSeconds = "с";
inline constexpr const char* kSpeedAxis = "Скорость, км/ч";
// CellGridView's axisTitles also uses this text as the grid's horizontal title.
inline constexpr const char* kRpmAxis = "Обороты, об/мин";
inline constexpr const char* kTimeAxis = "Время, с";
inline constexpr const char* kMapShareAxis = "Доля времени, %";
// The grid's axes and the legend's mark for cells never visited.
inline constexpr const char* kGridLoadAxis = "Расход";
// Drawn by CellGridView::paintLegend beside the white crossed sample cell.
inline constexpr const char* kGridNotVisited = "нет данных";

}  // namespace zelt::analysis_text
