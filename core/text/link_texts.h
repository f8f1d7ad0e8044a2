#pragma once

// Fixed texts of the controller link, shown exactly as they stand.
namespace zelt::texts {

inline constexpr const char* kSendLogPrefix = "отпрлено  порт ";
inline constexpr const char* kSettingsCaption = " Настройки Zelt ";
inline constexpr const char* kFirmwareCaptionPart = " Прошивка:";
inline constexpr const char* kChipIdLabel = "ChipID:";
inline constexpr const char* kVersionRejected =
    "Версия прошивки в блоке, не поддерживается текущим менеджером. Версия прошиви в блоке: ";
inline constexpr const char* kEditionRejected =
    "Данная версия ПО поддерживает блок Zelt версии Tirel. У вас другая версия блока.";
inline constexpr const char* kEditionRejectedFirmware = " Прошивка :";
inline constexpr const char* kFirmwareWarning =
    "Внимание! Все настройки после изменения версии прошивки становяться по умолчанию.";
inline constexpr const char* kFirmwareIgnition = "Выключите зажигание, нажмите 'Oк', затем включите зажигание.";
inline constexpr const char* kFirmwareFailed = "Загузка прошивки прервана из за ошибки, попробуйте еще раз.";
inline constexpr const char* kFirmwareDone = "Загрузка прошивки завершена успешно.";
// The line carried a running controller's telemetry instead of its boot loader's requests.
inline constexpr const char* kFirmwareNotInLoader =
    "Блок не перешёл в режим загрузчика и продолжает работать по своей программе: прошивка в блок "
    "не отправлялась.";
inline constexpr const char* kFirmwareLoaderLeft =
    "Блок вышел из режима загрузчика и работает по своей программе: запись прошивки остановлена, "
    "попробуйте еще раз.";
// A firmware file refused before the warning: the file's name follows the first two.
inline constexpr const char* kFirmwareFileEmpty = "Файл прошивки пуст: ";
inline constexpr const char* kFirmwareFileTooLarge = "Файл слишком велик для файла прошивки: ";
// ... the name, then the length, then the rest.
inline constexpr const char* kFirmwareFileNotBlocksPrefix = "Файл ";
inline constexpr const char* kFirmwareFileNotBlocksMiddle = " не может быть прошивкой: его длина, ";
inline constexpr const char* kFirmwareFileNotBlocksSuffix =
    " байт, не кратна 64, а прошивка уходит в блок частями по 64 байта с контрольной суммой.";
inline constexpr const char* kPortError = "Ошибка порта.";
inline constexpr const char* kPortNotDefined = "Не определен";
// Beside a stored port name that this system has no device for (the first start's "COM3" on
// Linux, an adapter unplugged).
inline constexpr const char* kPortMissing = " (нет такого порта в системе)";
// The port setup dialog that comes up by itself when the port does not open: the port's name
// in %1, the system's reason after it.
inline constexpr const char* kPortOpenFailed = "Порт %1 не открывается";
inline constexpr const char* kPortChooseAnother = "Выберите порт, к которому подключен блок.";
inline constexpr const char* kDebugButtonMessage = "64";
// A pair of the debug page's hex text that is not a number: prefix, the text, suffix.
inline constexpr const char* kNotAnIntegerPrefix = "'";
inline constexpr const char* kNotAnIntegerSuffix = "' не является допустимым целым числом.";
// The line went silent while a write was on its way: the controller may hold part of it.
inline constexpr const char* kWriteInterrupted =
    "Связь с блоком прервалась во время записи. Данные в блоке могли записаться не полностью: "
    "после восстановления связи повторите запись.";
inline constexpr const char* kPortOpenFailedPrefix = "Не удается открыть порт ";
// Under the firmware warning: the chosen file, its name, then its size and the unit.
inline constexpr const char* kFirmwareFileLine = "Файл прошивки: ";
inline constexpr const char* kFirmwareFileBytes = " байт";
// What a firmware update waits for, shown under the progress bar while it runs.
inline constexpr const char* kFirmwareWaitingLoader =
    "Ожидание загрузчика блока. Если ничего не происходит, выключите и включите зажигание.";
inline constexpr const char* kFirmwareSending = "Запись прошивки в блок.";
inline constexpr const char* kFirmwareLoaderFailed =
    "Загрузчик блока сообщил об ошибке. Ожидание его перезапуска или новой записи прошивки.";

}  // namespace zelt::texts
