#pragma once

#include <array>
#include <string_view>

// Fixed user-visible texts of the calibration maps: the map window's selectors, the map files'
// messages, the bulk operations window and the selective loading window (UTF-8).

namespace zelt {

// Items of the characteristic selector `UOZNum`; the trailing spaces are part of the items.
inline constexpr std::array<std::string_view, 8> kCharacteristicItems = {
    "Бензин 1         ",     // 9 spaces
    "Газ 1               ",  // 15 spaces
    "Бензин 2         ",    "Газ 2               ",
    "Пусковая        ",  // 8 spaces
    "Холостой ход    ",  // 4 spaces
    "Температура    ",   // 4 spaces
    "Накопление     ",   // 5 spaces
};

// Selector items of the dwell choice `Nakopl`.
inline constexpr std::array<std::string_view, 3> kDwellChoiceItems = {"Ручное", "Модуль", "Коммутатор"};

// Load curve list items are this prefix followed by the number 1..16.
inline constexpr std::string_view kLoadCurveItemPrefix = "Расход №";

// Axis titles of the characteristic profiles.
inline constexpr std::string_view kRpmAxisTitle = "Обороты(об/мин)";
inline constexpr std::string_view kTemperatureAxisTitle = "Температура(гр. С)";
inline constexpr std::string_view kVoltageAxisTitle = "Напряжение(mВ)";  // Latin m, Cyrillic В
inline constexpr std::string_view kAdvanceAxisTitle = "УОЗ(ПКВ)";
inline constexpr std::string_view kDwellAxisTitle = "Время(мс)";

// Title of every OK/Cancel question of the maps windows.
inline constexpr std::string_view kMapsQuestionTitle = "Внимание.";

// Map files.
inline constexpr std::string_view kMapFileSavedText = "Файл сохранен.";
inline constexpr std::string_view kMapFormatMismatchText = "Формат данных не соответствует версии программы.";
// Beginnings of the messages for a map file that cannot be opened or read; the file name and
// the system's reason follow.
inline constexpr std::string_view kFileOpenFailedText = "Не удается открыть файл";
inline constexpr std::string_view kFileReadFailedText = "Не удается прочитать файл";
inline constexpr std::string_view kKvzFormatName = "KVRN-LT";
inline constexpr std::string_view kMapSaveActionCaption = "В файл";
inline constexpr std::string_view kMapLoadActionCaption = "Из файла";
inline constexpr std::string_view kMapOpenDialogTitle = "Выберите файл характеристики";
inline constexpr std::string_view kMapOpenDialogFilter =
    "Бесплатная версия (*.z5u)|*.z5u|KVRN-LT (*.kvz)|*.kvz|Коммерческая версия (*.zfd)|*.zfd";
// The open dialog starts with this filter before the three of the list above, so that a map
// of any of the three formats is seen at once.
inline constexpr std::string_view kMapOpenAllFilter = "Карты УОЗ (*.zfd *.z5u *.kvz)";
inline constexpr std::string_view kMapSaveDialogTitle = "Введите имя и путь сохраняемого файла";
inline constexpr std::string_view kMapSaveDialogFilter = "Коммерческая версия (*.zfd)|*.zfd";
inline constexpr std::string_view kMapDialogDefaultExtension = "*.zfd";

// Bulk operations window.
inline constexpr std::string_view kBulkWindowCaption = "Дополнительные настройки карт УОЗ";
inline constexpr std::string_view kBulkCharacteristicLabel = "Характеристика";
inline constexpr std::string_view kBulkActionsFrame = "Действия над выбранными расходами";
inline constexpr std::string_view kSelectAllCaption = "Выбрать все";
inline constexpr std::string_view kSelectNoneCaption = "Снять все";
inline constexpr std::string_view kChangeOnCaption = "Изменить на ";
inline constexpr std::string_view kSetOnCaption = "Установить на ";
inline constexpr std::string_view kDegreesUnit = "градусов";
inline constexpr std::string_view kCopyToCaption = "Копировать в";
inline constexpr std::string_view kAutoBuildCaption = "Автоматически построить по базовым";
inline constexpr std::string_view kAutoBuildHint = "В опорных расходах УОЗ>0 гр.";
inline constexpr std::string_view kClearSelectedCaption = "Очистить выбранные расходы";
inline constexpr std::string_view kClearAllCaption = "Очистить все характеристики";
inline constexpr std::string_view kAuthorLabel = "Автор";
inline constexpr std::string_view kVehicleLabel = "Транспортное средство";
inline constexpr std::string_view kEngineVolumeLabel = "Объем двигателя";
inline constexpr std::string_view kNoteLabel = "Примечание";
inline constexpr std::string_view kPasswordLabel = "Пароль";
inline constexpr std::string_view kStoreFileInfoCaption = "Сохранить данные о файле";
inline constexpr std::string_view kBufferCopyItem = "Копировать";
inline constexpr std::string_view kBufferPasteItem = "Вставить";
inline constexpr std::string_view kBufferShowItem = "Просмотреть буфер";

inline constexpr std::string_view kClearSelectedQuestion = "Очистить выбранные расходы?";
inline constexpr std::string_view kClearAllQuestion = "Очистить графики?";
inline constexpr std::string_view kAutoBuildQuestion = "Вы уверены?";
inline constexpr std::string_view kAutoBuildEndCurvesWarning =
    "Внимание! Расходы №1 и №16 не перестраиваются, так как являются конечными расходами.";
inline constexpr std::string_view kAutoBuildDoneText = "Выбранные расходы перестроены.";
inline constexpr std::string_view kFileInfoStoredText = "Данные сохранены";
// After it: where they went. Only into the map in memory; "сохранены" alone read as a file saved.
inline constexpr std::string_view kFileInfoStoredWhere =
    " в карту в памяти. В файл они попадут, когда карта будет сохранена.";
inline constexpr std::string_view kFileInfoNotStoredText = "Данные не сохранены,повторите еще раз";

// Selective loading window.
inline constexpr std::string_view kLoadWindowCaption = "Загрузка карт УОЗ";
inline constexpr std::string_view kLoadWindowListLabel = "Выберите загружаемые данные";
inline constexpr std::string_view kLoadWindowCharacteristicLabel = "Характеристика";
inline constexpr std::string_view kLoadSelectedCaption = "Загрузить выбранные данные";
inline constexpr std::string_view kLoadStartCurveCaption = "Пусковая характеристика";
inline constexpr std::string_view kLoadIdleCurveCaption = "Характеристика холостого хода";
inline constexpr std::string_view kLoadTemperatureCurveCaption = "Температурная коррекция";
inline constexpr std::string_view kLoadDwellCurveCaption = "Накопление катушки зажигания";
inline constexpr std::string_view kLoadSystemParamsCaption = "Параметры системы";
inline constexpr std::string_view kLoadIntoCharacteristicCaption = "В характеристику";

}  // namespace zelt

namespace zelt {

// The guard before writing curves or parameters to the controller.
inline constexpr std::string_view kCurvesNotFilledText =
    "Калибровки в памяти ещё ничем не заполнены: в этом сеансе они не считаны из блока, не "
    "загружены из файла или хранилища, не воспроизведены из журнала и не изменены. Запись "
    "нулевых калибровок испортила бы калибровки блока, поэтому она отменена.\n"
    "Загрузите калибровки из блока (\"Загрузить калибровки\") или из файла и повторите запись.";
inline constexpr std::string_view kWriteWhileTransferText =
    "Идёт обмен данными с блоком. Дождитесь его окончания и повторите запись.";
inline constexpr std::string_view kCurvesFromControllerText = "калибровки, считанные из блока ";
inline constexpr std::string_view kEditedMapText = "изменённая карта";
inline constexpr std::string_view kCurveWriteQuestionHead = "Записать калибровки в блок ";
inline constexpr std::string_view kCurveWriteWhatText = "Будет записано: ";
inline constexpr std::string_view kCurveWriteBackupText = "Калибровки, которые были в блоке, сохранены в файле: ";

}  // namespace zelt
