/*
 * Fixed UTF-8 texts, held as std::string_view constants, for three uses: the step descriptions of
 * the map's change history, the captions of the map and comparison windows, and the question with
 * its four answers before the program ends. The leading and trailing spaces, commas and colons in
 * the step texts are part of the text. They mark where a value stands before or after each piece.
 */
#pragma once

#include <string_view>

// Texts of the map's change history, of the comparison of two maps and of the question before
// the program ends with changes nobody kept (UTF-8).
namespace zelt::text {

// Step descriptions; the details follow them.
inline constexpr std::string_view kStepPointShift = "Сдвиг кривой ";
// Every constant is UTF-8, so size() counts bytes, not letters: this one holds five Cyrillic
// letters of two bytes each plus a space, 11 bytes.
inline constexpr std::string_view kStepOnePoint = "Точка ";
// Starts with a comma and a space, so it follows a preceding value, and ends with a space before
// the next one.
inline constexpr std::string_view kStepLoadCurve = ", расход ";
// The degree sign U+00B0 is two bytes in UTF-8 and has no leading space, unlike the millisecond
// unit below it.
inline constexpr std::string_view kStepDegrees = "°";
inline constexpr std::string_view kStepMilliseconds = " мс";
inline constexpr std::string_view kStepChangeBy = "Изменить на ";
inline constexpr std::string_view kStepSetTo = "Установить на ";
inline constexpr std::string_view kStepCopyTo = "Копировать в ";
// Ends with a colon and a space, as do the texts for the automatic rebuild, the paste, the dwell
// preset and the point taken from a comparison.
inline constexpr std::string_view kStepClearSelected = "Очистить выбранные расходы: ";
inline constexpr std::string_view kStepClearAll = "Очистить все характеристики";
inline constexpr std::string_view kStepAutoBuild = "Автоматическое перестроение: ";
inline constexpr std::string_view kStepPaste = "Вставка из буфера: ";
inline constexpr std::string_view kStepFileInfo = "Данные о файле";
inline constexpr std::string_view kStepLoadFile = "Загрузка из файла ";
inline constexpr std::string_view kStepLoadRepository = "Загрузка из хранилища ";
inline constexpr std::string_view kStepReadController = "Считано из блока";
inline constexpr std::string_view kStepRestoreBackup = "Восстановление из резервной копии ";
inline constexpr std::string_view kStepPlaybackStart = "Калибровки из лога ";
inline constexpr std::string_view kStepPlaybackEnd = "Конец воспроизведения лога";
inline constexpr std::string_view kStepDwellPreset = "Накопление: ";
inline constexpr std::string_view kStepTakePoint = "Из сравнения: ";
inline constexpr std::string_view kStepTakeCurve = "Из сравнения кривая ";
inline constexpr std::string_view kStepTakeCharacteristic = "Из сравнения характеристика ";
inline constexpr std::string_view kStepRpm = " об/мин";
inline constexpr std::string_view kHistoryStart = "Начало";

// Map window.
inline constexpr std::string_view kHistoryCaption = "История изменений";
inline constexpr std::string_view kUndoCaption = "Отменить";
inline constexpr std::string_view kRedoCaption = "Повторить";
// The ellipsis is the single character U+2026, three bytes in UTF-8, not three dots; the two
// choose captions use it too.
inline constexpr std::string_view kCompareCaption = "Сравнить с…";
// Reads that there are unsaved changes; the next mark reads that the map differs from the
// controller and needs a write.
inline constexpr std::string_view kUnsavedMark = "Есть несохраненные изменения";
inline constexpr std::string_view kDiffersFromControllerMark = "Отличается от блока: нужна запись";

// The question before the program ends.
inline constexpr std::string_view kQuitQuestion =
    "Карта в памяти содержит изменения, которые не сохранены в файл и не записаны в блок.";
// The four answers read: save to a file, write to the controller, quit without saving, cancel.
inline constexpr std::string_view kQuitSaveFile = "Сохранить в файл";
inline constexpr std::string_view kQuitWriteController = "Записать в блок";
inline constexpr std::string_view kQuitDiscard = "Выйти без сохранения";
inline constexpr std::string_view kQuitCancel = "Отмена";

// Comparison window.
inline constexpr std::string_view kCompareWindowCaption = "Сравнение карт";
inline constexpr std::string_view kCompareChooseFile = "Файл карты…";
inline constexpr std::string_view kCompareChooseBackup = "Резервная копия блока…";
inline constexpr std::string_view kCompareChooseController = "Калибровки блока (последнее чтение)";
inline constexpr std::string_view kCompareNoControllerRead =
    "Калибровки из блока в этом сеансе не считывались.";
inline constexpr std::string_view kCompareEqual = "Карты совпадают.";
inline constexpr std::string_view kCompareColumnPoint = "Точка";
inline constexpr std::string_view kCompareColumnOurs = "Эта карта";
inline constexpr std::string_view kCompareColumnTheirs = "Другая";
// The heading defines the sign: the other map minus this one, so a positive value means the other
// map's point is higher. The minus is U+2212, three bytes in UTF-8, not the ASCII hyphen.
inline constexpr std::string_view kCompareColumnDifference = "Разница (другая − эта)";
inline constexpr std::string_view kCompareParams = "Параметры";
inline constexpr std::string_view kCompareTakePoint = "Взять точку";
inline constexpr std::string_view kCompareTakeCurve = "Взять кривую";
inline constexpr std::string_view kCompareTakeCharacteristic = "Взять характеристику";
inline constexpr std::string_view kCompareOtherSeries = "Сравниваемая карта";
inline constexpr std::string_view kCompareThisSeries = "Эта карта";
inline constexpr std::string_view kCompareLoading = "Сравнение…";

}  // namespace zelt::text
