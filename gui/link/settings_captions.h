/*
 * Holds the captions of the settings window and of the port setup dialog as UTF-8 C strings. The
 * dialog turns each one into a QString through tr8 just before putting it on a widget. Being
 * inline constexpr, each constant has one definition however many sources include this header. The
 * constants are grouped by page of the settings tree, in the same order as its page captions.
 */
#pragma once

// Captions and messages of the settings window and its port setup dialog.
namespace zelt::captions {

// The connect and disconnect captions form a pair, one shown for each state of the port.
inline constexpr const char* kPortOn = "Подключиться";
inline constexpr const char* kPortOff = "Отключиться";

// The four tree entries name the pages whose groups follow below; kDebugPage stays in Latin.
inline constexpr const char* kTreeInterface = "Интерфейс";
inline constexpr const char* kTreeConnect = "Подключение и прошивка";
inline constexpr const char* kTreeDadSpeed = "Измерение давления и скорости";
inline constexpr const char* kTreeBegin = "Контроль начальных настроек";
inline constexpr const char* kDebugPage = "Debug";

// Page "Подключение и прошивка".
inline constexpr const char* kPortSetting = "Настройка порта";
// kPortSetting has the same text as kPortDialogTitle. They are separate constants, so changing one
// leaves the other as it is.
inline constexpr const char* kWriteFirmware = "Записать прошивку";
inline constexpr const char* kAutoConnect = "Автоматическое подключение при старте программы";
inline constexpr const char* kCurrentPort = "Текущий порт подключения блока";
inline constexpr const char* kCurrentGpsPort = "Текущий порт подключения GPS ";
// The text in parentheses is a file-dialog name filter pattern, so it must keep the form "(*.ext)"
// to filter files.
inline constexpr const char* kFirmwareFilter = "Прошивка (*.zbf)";
// The caption ends in a space, so a file name or size can be appended directly after it.
inline constexpr const char* kFirmwareUnreadable = "Не удается открыть файл прошивки ";
inline constexpr const char* kFirmwareTooLarge = "Файл слишком велик для файла прошивки: ";
inline constexpr const char* kRepositoryUrl = "Адрес репозитория карт";
inline constexpr const char* kFirmwareCancel = "Отменить запись прошивки";

// Page "Измерение давления и скорости".
inline constexpr const char* kDadHeading = "Настройка показаний ДАД";
// These fields take the sensor's slope, its offset and the inverse-characteristic switch.
inline constexpr const char* kModelDad = "Модель";
inline constexpr const char* kNaklonDad = "Наклон (кПа/Вольт)";
inline constexpr const char* kSmeschDad = "Смещение (Вольт)";
inline constexpr const char* kHarType = "Обратная характеристика ДАД";
inline constexpr const char* kMaxkPa = "Максимальное значение";
inline constexpr const char* kSpeedHeading = "Измерение скорости";
inline constexpr const char* kGpsOn = "Сигнал GPS";
inline constexpr const char* kBkSpeedOn = "Сигнал с БК";

// Page "Контроль начальных настроек".
inline constexpr const char* kHandAngle = "Принудительный угол";
inline constexpr const char* kTestCyl = "Тест коммутатора";
inline constexpr const char* kPuskAngle = "Пусковой угол";
inline constexpr const char* kAutoWave = "Автоколебательный режим";
inline constexpr const char* kHotSpark = "Просушка свечей";
inline constexpr const char* kOscill = "Анализатор";

// Page "Интерфейс".
inline constexpr const char* kVisualDevice = "Качество отображения приборной панели";
// Three quality levels, listed in rising order.
inline constexpr const char* kVisualLow = "Низкое";
inline constexpr const char* kVisualMedium = "Среднее";
inline constexpr const char* kVisualHigh = "Высокое";
inline constexpr const char* kMaxRpmVisible = "Ограничение шкалы оборотов тахометра";
inline constexpr const char* kAverRpm = "Усреднение оборотов тахометра";
inline constexpr const char* kNoGraph = "Не отображать в графиках принимаемые данные";
inline constexpr const char* kReadDataAfterConnect = "Считывать данные из блока при подключении";
inline constexpr const char* kClearGraphOnline = "Очищать графики при загрузке логов";
inline constexpr const char* kSaveUozInLog = "Сохранять калибровки УОЗ в логах";

// Debug page.
inline constexpr const char* kMemoInitial = "Memo1";
// Placeholder texts and captions of the debug page, in Latin.
inline constexpr const char* kEditInitial = "00";
inline constexpr const char* kSend = "send";
inline constexpr const char* kButton1 = "Button1";

// The port setup dialog.
inline constexpr const char* kPortDialogTitle = "Настройка порта";
inline constexpr const char* kPortName = "Порт";
inline constexpr const char* kBaudRate = "Скорость, бит/с";
inline constexpr const char* kDataBits = "Биты данных";
inline constexpr const char* kParity = "Чётность";
inline constexpr const char* kStopBits = "Стоповые биты";
// The five parity captions are added in this order as the dialog's parity items, each carrying its
// QSerialPort value as data.
inline constexpr const char* kParityNone = "Нет";
inline constexpr const char* kParityEven = "Чёт";
inline constexpr const char* kParityOdd = "Нечёт";
inline constexpr const char* kParitySpace = "Пробел";
inline constexpr const char* kParityMark = "Маркер";
// The dialog replaces the standard OK and Cancel button texts with these two.
inline constexpr const char* kOk = "ОК";
inline constexpr const char* kCancel = "Отмена";

}  // namespace zelt::captions
