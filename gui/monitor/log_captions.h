#pragma once

// The fixed texts of the log recording, playback and export controls of the live window.
namespace zelt::log_text {

inline constexpr const char* kSaveDialogTitle = "Выберите файл для сохранения информации";
inline constexpr const char* kOpenDialogTitle = "Выберите файл лога работы";
// Qt's form of the filters "Осциллограмма(*.zfo)|*.zfo" and "Файл логов(*.zfl)|*.zfl".
inline constexpr const char* kOscillogramFilter = "Осциллограмма(*.zfo)";
inline constexpr const char* kLogFilter = "Файл логов(*.zfl)";

inline constexpr const char* kExportCsv = "Экспорт в CSV";
inline constexpr const char* kCsvFilter = "CSV (*.csv)";
inline constexpr const char* kExportDone = "Экспорт завершён: записей ";

}  // namespace zelt::log_text
