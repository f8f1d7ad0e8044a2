/*
 * Holds the captions, hints, list items and message texts of two settings windows as compile-time
 * string views; nothing here is computed. Several texts are pieces meant to be joined with other
 * text: the range words, the out-of-range tip and question, and the notes with %1, %2 and %3
 * placeholders. Spacing at the ends of pieces is part of the text and decides how joined pieces
 * read.
 */
#pragma once

#include <array>
#include <string_view>

// The fixed texts of the parameters window and the extra parameters window,
// exactly as the program shows them, trailing spaces and Latin letters included.
namespace zelt::text {

// Parameters window, `TParamsForm`.
inline constexpr std::string_view kParamsFormCaption = "Параметры микропроцессорной системы зажигания Zelt";
// Ends with a space, as do the captions at 208, 242 and 254; trimming it changes the shown text.
inline constexpr std::string_view kParamsCommand = "Параметры системы ";
inline constexpr std::string_view kCylCountCaption = "Количество цилиндров";
inline constexpr std::string_view kEPHHDelayCaption = "Задержка отключения ЭПХХ";
inline constexpr std::string_view kMaxRPMCaption = "Максимальные обороты";
inline constexpr std::string_view kOktanCaption = "Октан корректор";
inline constexpr std::string_view kCalibrVoltCaption = "Калибровка вольтметра";
inline constexpr std::string_view kDPKVTotalCaption = "Зубов на диске ДПКВ";
// The two spaces between "до" and "МТ" are in the text as shown.
inline constexpr std::string_view kDPKVDNOVMTCaption = "Зубов от НО до  МТ ДПКВ";
inline constexpr std::string_view kDPKVCorrectionCaption = "Коррекция пускового угла ДПКВ";
inline constexpr std::string_view kDHCorrectionCaption = "Коррекция нулевого угла ";
inline constexpr std::string_view kEnableDTCaption = "Включить ДТ";
inline constexpr std::string_view kDigitalDTCaption = "Цифровой";
inline constexpr std::string_view kDTColdLevelCaption = "Холодный ДТ";
inline constexpr std::string_view kDTHotLevelCaption = "Горячий ДТ";
inline constexpr std::string_view kDTHHonCaption = "Коррекция ХХ c t";  // the box beside `DTHHon`
inline constexpr std::string_view kRPMHHOnCaption = "Поддержка оборотов XX";
inline constexpr std::string_view kRPMHHCaption = "Обороты холостого хода";
inline constexpr std::string_view kMaxUOZHHCaption = "Максимальный УОЗ на ХХ";
inline constexpr std::string_view kDADNUCaption = "Начальное напряжение ДАД";
inline constexpr std::string_view kDADOffset1Caption = "Напряжение расхода №1 ДАД";
inline constexpr std::string_view kDADOffset16Caption = "Напряжение расхода №16 ДАД";
inline constexpr std::string_view kAutoCalibrDADCaption = "Автоматическая настройка ДАД";
inline constexpr std::string_view kBuzzTempCaption = "Звук по t";
inline constexpr std::string_view kBuzzNaprCaption = "Звук по V";
inline constexpr std::string_view kBuzzRPMCaption = "Звук по RPM";
inline constexpr std::string_view kExternalSwitchingCaption = "Внешнее переключение";
inline constexpr std::string_view kExt2CheckCaption = "Внеш. №1";  // `Ext2Check`: external input №1, the fuel
inline constexpr std::string_view kExt1CheckCaption =
    "Внеш. №2";  // `Ext1Check`: external input №2, the curve set
// Item 0 is the petrol choice and item 1 the gas choice. The group takes its name from
// `Ext2Check`, whose caption is external input №1, so the numbers in the names and the captions
// cross over.
inline constexpr std::array<std::string_view, 2> kExt2GroupItems = {"Бензин", "Газ"};
// Item 0 is curve 1 and item 1 is curve 2. The group pairs by name with `Ext1Check`, which is
// captioned as input №2.
inline constexpr std::array<std::string_view, 2> kExt1GroupItems = {"Кривая 1", "Кривая 2"};
inline constexpr std::string_view kParamsDopCaption = "Дополнительно";
inline constexpr std::string_view kLoadParamsCommand = "Загрузить параметры";
inline constexpr std::string_view kLoadParamsHint = "Загрузить параметры из блока";
inline constexpr std::string_view kSaveParamsCommand = "Сохранить параметры";
inline constexpr std::string_view kSaveParamsHint = "Сохранить параметры в блок";
// Latin captions, kept in Latin.
inline constexpr std::string_view kDebug1Caption = "Debug1";
inline constexpr std::string_view kDebug2Caption = "Debug2";
inline constexpr std::string_view kCylCountChangedMessage = "Внимание, вы изменили количество цилиндров!";
inline constexpr std::string_view kAutoCalibrDADMessage = "Остановите двигатель затем включите зажигание";

// Extra parameters window, `TOptionsAdd`.
inline constexpr std::string_view kOptionsAddCaption = "Дополнительные параметры Zelt";
inline constexpr std::string_view kManySparkCaption = "Многоискровой режим ";
inline constexpr std::string_view kStatSparkCaption = "Статическая искра";
inline constexpr std::string_view kEndInverseCaption = "Инверсия концевика";
inline constexpr std::string_view kEnableVCaption = "Включить вольтметр";
inline constexpr std::string_view kInvertDUICaption = "Инверсия ДУИ/60-2";
inline constexpr std::string_view kInvertDNOCaption = "Инверсия ДНО";
inline constexpr std::string_view kMode36_1Caption = "36-1";
inline constexpr std::string_view kEPHHModeCaption = "Выход ЭПХХ";
inline constexpr std::string_view kAUXModeCaption = "Силовой выход";
inline constexpr std::string_view kDH4ModeCaption = "DH4 как выход";
inline constexpr std::string_view kSignalLabel = "Сигнал";
inline constexpr std::string_view kEPHHOnLabel = "Порог включения";
// "выключения" here and "отключения" at the next line are different wordings, and both are kept.
inline constexpr std::string_view kEPHHOffLabelInitial = "Порог выключения ";  // until a signal is applied
inline constexpr std::string_view kEPHHOffLabel = "Порог отключения";
inline constexpr std::string_view kEPHHOffLabelStrobe = "Вывод на катушку";
inline constexpr std::string_view kThresholdLabel = "Порог срабатывания";
inline constexpr std::string_view kActionLabel = "Действие ";
// Two items, "Включить" at index 0 and "Отключить" at index 1.
inline constexpr std::array<std::string_view, 2> kActionItems = {"Включить", "Отключить"};

// Signal names of the output lists.
inline constexpr std::string_view kSignalStrobe = "Стробоскоп";
// Plain names with no unit or trailing space, unlike the captions above.
inline constexpr std::string_view kSignalRpm = "Обороты";
inline constexpr std::string_view kSignalLoad = "Расход";
inline constexpr std::string_view kSignalTemperature = "Температура";
inline constexpr std::string_view kSignalVoltage = "Напряжение";
inline constexpr std::string_view kSignalEbn = "ЭБН";

// Values outside their fields' ranges, as an image from a controller or a file may hold them.
inline constexpr std::string_view kRangeFrom = "от ";
inline constexpr std::string_view kRangeTo = " до ";
// Ends with a colon and a space, so the value joins straight after it.
inline constexpr std::string_view kOutOfRangeTip = "Значение вне допустимого диапазона: ";
// Ends with a colon with nothing after it, so whatever comes next starts a new part of the
// question.
inline constexpr std::string_view kOutOfRangeQuestionHead =
    "Эти параметры лежат вне допустимых пределов и будут записаны в блок как есть:";
// Ends the question, and a yes or no answer is expected. The second sentence says that editing a
// field brings its value inside the range.
inline constexpr std::string_view kOutOfRangeQuestionTail =
    "Записать параметры? Чтобы исправить значение, измените поле: оно будет ограничено пределами.";

// What the parameters window says when a typed value is not what will be stored.
inline constexpr std::string_view kClippedNote = "%1 вне пределов (%2): взято %3";
// Only one placeholder, %1, which is the rpm value the stored period works out to.
inline constexpr std::string_view kPeriodCodeNote = "будет %1 об/мин: блок хранит период";
// The separator between two or more notes. For example, notes A and B read "A; B".
inline constexpr std::string_view kNotesJoin = "; ";

// The extra parameters window has no cancel: every way of closing stores.
inline constexpr std::string_view kOptionsAddStoreNote =
    "Значения запоминаются при любом закрытии окна, в том числе клавишей Esc, и уходят в блок "
    "с командой \"Сохранить параметры\".";
// The window's only closing button. Its hint names Esc, which closes the window the same way.
inline constexpr std::string_view kOptionsAddClose = "Закрыть";
inline constexpr std::string_view kOptionsAddCloseHint = "Закрыть окно и запомнить значения (Esc)";

}  // namespace zelt::text
