#pragma once

#include <string_view>

// Fixed texts of the map repository client, shown exactly as they stand.
namespace zelt {

inline constexpr std::string_view kRepositoryNoAccess =
    "Нет доступа к хранилищу, либо версия менеджера не поддерживается.";
inline constexpr std::string_view kRepositoryWrongVersion =
    "Версия клиента отличная от версии сервера, доступ запрещен.";
inline constexpr std::string_view kRepositoryUploadQuestion =
    "Вы уверены в передаче текущих настроек в хранилище, данные файла указаны корректно?";
inline constexpr std::string_view kRepositoryFillFileInfo = "Заполните дополнительные данные по файлу.";
// After it, the blank fields by the captions of the bulk window, where they are filled.
inline constexpr std::string_view kUploadBlankFieldsPrefix = " Не заполнено (окно «Дополнительные настройки карт УОЗ»): ";
inline constexpr std::string_view kUploadFieldAuthor = "Автор";
inline constexpr std::string_view kUploadFieldVehicle = "Транспортное средство";
inline constexpr std::string_view kUploadFieldEngineVolume = "Объем двигателя";
inline constexpr std::string_view kUploadFieldNote = "Примечание";
inline constexpr std::string_view kRepositoryUploadDone = "Данные удачно переданы в хранилище";
inline constexpr std::string_view kRepositoryFileExists =
    "Файл с такими характеристиками уже существует в хранилище.";
inline constexpr std::string_view kRepositoryUploadFailed = "Данные не переданы в хранилище из за ошибки.";
inline constexpr std::string_view kRepositoryWrongPassword = "Неверный пароль.";
inline constexpr std::string_view kRepositoryDeleted = "Файл удален из хранилища.";
inline constexpr std::string_view kRepositoryDeleteFailed = "Ошибка удаления файла в хранилище.";
// A download whose map text is not valid Base64: the map cannot be taken.
inline constexpr std::string_view kRepositoryBadMapData =
    "Карта из хранилища повреждена и не может быть загружена.";
// The upload body is built from a map image of the wrong size (a fault of the caller).
inline constexpr std::string_view kRepositoryBadMapImage = "Неверный размер образа карты.";

}  // namespace zelt
