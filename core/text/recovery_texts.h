#pragma once

#include <string_view>

// Fixed user-visible texts of the map's recovery file: the question at start after a run that
// did not end cleanly, and what is said of a file that cannot be used (UTF-8).

namespace zelt::recovery_text {

inline constexpr std::string_view kQuestionTitle = "Восстановление карты";
// %1: what filled the map ("изменённая карта", a file's name, the controller); %2: its marks.
inline constexpr std::string_view kQuestion =
    "Прошлый сеанс программы завершился аварийно (сбой, снятая задача или отключённое питание). "
    "Карта, которая была тогда в памяти, сохранена в файле восстановления.\n\n"
    "Карта: %1\n%2\n\n"
    "Восстановить её?";
inline constexpr std::string_view kRestore = "Восстановить";
inline constexpr std::string_view kDecline = "Отказаться";
// In the question when nothing named filled the curves.
inline constexpr std::string_view kUnnamedMap = "без источника";
// In the question when the map held no marks.
inline constexpr std::string_view kNoMarks = "Все изменения были сохранены.";

// The first line of the history after a restore: the history starts there.
inline constexpr std::string_view kHistoryStartRestored = "<карта восстановлена после сбоя>";

// A recovery file that cannot be used: %1 its path, %2 the reason, %3 where it was put aside.
inline constexpr std::string_view kSetAside =
    "Файл восстановления карты %1 не загружен: %2 Он сохранён под именем %3, карта в памяти "
    "осталась пустой.";
inline constexpr std::string_view kSetAsideFailed =
    "Файл восстановления карты %1 не загружен: %2 Переименовать его не удалось: %3";
inline constexpr std::string_view kReasonNotRecovery = "это не файл восстановления карты.";
inline constexpr std::string_view kReasonOtherVersion = "файл записан другой версией программы.";
inline constexpr std::string_view kReasonTruncated = "файл обрезан (запись не завершилась).";
inline constexpr std::string_view kReasonDamaged = "файл повреждён (не сходится контрольная сумма).";
inline constexpr std::string_view kReasonInconsistent = "содержимое файла повреждено.";
inline constexpr std::string_view kReasonUnreadable = "файл не читается: ";

// The recovery file could not be written (said once a run): %1 its path, %2 the reason.
inline constexpr std::string_view kNotWritten =
    "Не удается записать файл восстановления карты %1: %2\nПри сбое программы изменения карты "
    "этого сеанса могут быть потеряны.";

}  // namespace zelt::recovery_text
