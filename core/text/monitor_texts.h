#pragma once

#include <array>
#include <string_view>

// Fixed texts of live monitoring and of the log files, shown exactly as they stand.
namespace zelt {

// Work mode (low nibble of the mode byte) 0..3.
inline constexpr std::array<std::string_view, 4> kWorkModeTexts = {"Стоп", "Пуск", "ХХ", "Работа"};
// Modes 4..15 have no name of their own; the number follows this text.
inline constexpr std::string_view kUnknownWorkModePrefix = "Неизвестный режим ";

inline constexpr std::string_view kLogFormatMismatch = "Формат данных не соответствует версии программы.";

// File errors of the recorder and the player: the prefix, the file name in quotes, then the
// system's reason where there is one.
inline constexpr std::string_view kLogCreateFailedPrefix = "Не удается создать файл ";
inline constexpr std::string_view kLogWriteFailedPrefix = "Ошибка записи в файл ";
inline constexpr std::string_view kLogOpenFailedPrefix = "Не удается открыть файл ";
inline constexpr std::string_view kLogReadFailedPrefix = "Ошибка чтения файла ";

}  // namespace zelt
