#pragma once

// Texts of the application shell and of the windows' status lines (UTF-8).
namespace zelt::shell_text {

// An error that ends the start of the program; the reason follows.
inline constexpr const char* kStartupFailed = "Программа не может запуститься: ";
inline constexpr const char* kUnknownError = "неизвестная ошибка.";

// Status lines: an action that finished without anything else to show. A message stays this
// long, in milliseconds.
inline constexpr int kStatusMessageMs = 15000;

// The type column of the file dialogs for a folder.
inline constexpr const char* kFileTypeFolder = "Папка";
inline constexpr const char* kCurvesWritten = "Калибровки записаны в блок.";
inline constexpr const char* kParamsWritten = "Параметры записаны в блок.";
inline constexpr const char* kCurvesRead = "Калибровки считаны из блока.";
inline constexpr const char* kParamsRead = "Параметры считаны из блока.";
// The CSV file's name and the number of records follow.
inline constexpr const char* kCsvExported = "Журнал выгружен в CSV: %1, записей: %2.";

// The live window's transport: the played record beside the slider, and the buttons' hints
// (the shortcut follows in brackets).
inline constexpr const char* kRecordOfCount = "запись %1 из %2";
inline constexpr const char* kPlayHint = "Воспроизвести журнал";
inline constexpr const char* kPauseHint = "Пауза или продолжение воспроизведения";
inline constexpr const char* kStopHint = "Остановить запись или воспроизведение";
inline constexpr const char* kRecHint = "Записать журнал";
inline constexpr const char* kSliderHint = "Запись журнала на паузе: F9 — назад, F10 — вперёд";

// The settings file could not be written while the program ran (its path follows in %1); said
// once a run.
inline constexpr const char* kSettingsNotSaved =
    "Не удается сохранить настройки в файл %1. Изменения настроек этого сеанса могут быть потеряны.";

// F1 found no browser to show the documentation; its address follows in %1.
inline constexpr const char* kHelpNoBrowser =
    "Не удалось открыть браузер. Справка по программе находится по адресу:\n%1";

}  // namespace zelt::shell_text
