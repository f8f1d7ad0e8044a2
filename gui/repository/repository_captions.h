#pragma once

// Captions and messages of the repository window and its password window. The messages that
// the core judges answers with live in text/repository_texts.h.
namespace zelt::captions {

inline constexpr const char* kRepozitCaption = "Хранилище настроек Zelt";
inline constexpr const char* kRepozitVehicle = "Транспортное средство";
inline constexpr const char* kRepozitVolume = "Объем двигателя";
inline constexpr const char* kRepozitColumnId = "ID";
inline constexpr const char* kRepozitColumnAuthor = "Автор";
inline constexpr const char* kRepozitColumnNote = "Примечание";
inline constexpr const char* kRepozitUpload = "Сохранить карту";
inline constexpr const char* kRepozitDownload = "Загрузить  карту";  // two spaces, as the users know it
inline constexpr const char* kRepozitDelete = "Удалить карту";
inline constexpr const char* kRepozitQuestionTitle = "Внимание.";
// How a map taken from the repository is named before a write to the controller.
inline constexpr const char* kRepozitMapSource = "карта из интернет-хранилища";

inline constexpr const char* kPassCaption = "Пароль";
inline constexpr const char* kPassLabel = "Введите пароль";
inline constexpr const char* kPassApply = "Применить";

// Failures of the exchange itself; %1 is the detail where there is one.
inline constexpr const char* kRepozitBadAddress =
    "Адрес хранилища задан неверно: \"%1\". Укажите его в окне настроек (страница \"Подключение и "
    "прошивка\").";
inline constexpr const char* kRepozitTimeout = "Хранилище не ответило вовремя, обмен прерван.";
inline constexpr const char* kRepozitTooLarge = "Ответ хранилища слишком велик, обмен прерван.";
inline constexpr const char* kRepozitLocalFile = "Не удается записать или прочитать временный файл: %1";
inline constexpr const char* kRepozitTempFile = "Не удается создать временный файл %1: %2";

}  // namespace zelt::captions
