#pragma once

#include <string_view>

// Fixed user-visible texts of the decisions on what reaches the controller: refusals, the
// checks after a question, the read after connecting and the question before quitting (UTF-8).

namespace zelt::sync_text {

inline constexpr std::string_view kNotConnected =
    "Нет связи с блоком. Подключитесь к блоку и повторите.";
inline constexpr std::string_view kExchangeRunning =
    "Идёт обмен данными с блоком. Дождитесь его окончания и повторите.";
inline constexpr std::string_view kParamsNotFilled =
    "Параметры в памяти ещё ничем не заполнены: в этом сеансе они не считаны из блока, не "
    "загружены из файла и не изменены. Запись заменила бы параметры блока значениями по "
    "умолчанию, поэтому она отменена.\n"
    "Загрузите параметры из блока (\"Загрузить параметры\") или из файла и повторите запись.";

// A question was answered, but meanwhile something changed: nothing is written.
inline constexpr std::string_view kStaleLink =
    "Пока был открыт вопрос, связь с блоком прерывалась или подключён другой блок. Ничего не "
    "записано: повторите запись.";
inline constexpr std::string_view kStaleBusy =
    "Пока был открыт вопрос, начался другой обмен с блоком. Ничего не записано: повторите запись.";
inline constexpr std::string_view kStaleCurves =
    "Пока был открыт вопрос, калибровки изменились. Ничего не записано: повторите запись, чтобы "
    "записать то, что на экране.";
inline constexpr std::string_view kStaleParams =
    "Параметры изменились после команды записи. Ничего не записано: повторите запись, чтобы "
    "записать то, что на экране.";
inline constexpr std::string_view kStaleNotFilled =
    "Пока был открыт вопрос, калибровки вернулись к незаполненному состоянию. Ничего не записано.";

// The read after connecting found the controller holding something else than the unkept map.
inline constexpr std::string_view kAutoReadCurvesDiffer =
    "Калибровки в блоке отличаются от калибровок в памяти. В памяти есть несохраненные "
    "изменения, поэтому они оставлены как есть; калибровки блока доступны для сравнения "
    "(\"Сравнить с…\").";
inline constexpr std::string_view kAutoReadParamsDiffer =
    "Параметры в блоке отличаются от параметров в памяти. В памяти есть несохраненные "
    "изменения параметров, поэтому они оставлены как есть.";

// Quitting while a write or a firmware update runs.
inline constexpr std::string_view kQuitDuringWrite =
    "Идёт запись в блок. Если закрыть программу сейчас, запись оборвётся и в блоке может "
    "остаться только часть данных.\nЗакрыть программу, не дожидаясь окончания записи?";
inline constexpr std::string_view kQuitWriteStarted =
    "Калибровки записываются в блок. Программа закроется, когда блок подтвердит запись.";
// The backup could not be kept; the system's reason stands between head and tail.
inline constexpr std::string_view kCurveBackupFailedHead = "Не удалось сохранить резервную копию калибровок блока:\n";
inline constexpr std::string_view kCurveBackupFailedTail = "\nЗаписать калибровки в блок?";
inline constexpr std::string_view kParamsBackupFailedHead = "Не удалось сохранить резервную копию параметров блока:\n";
inline constexpr std::string_view kParamsBackupFailedTail = "\nЗаписать параметры в блок?";
inline constexpr std::string_view kNoBackup = "(копия не сохранена)";

// The curve write question says how many points will change; "Подробнее" lists them.
inline constexpr std::string_view kCurveWriteDiffCount = "Точек, отличающихся от калибровок блока: ";

// The curve backup holds no parameters when this run never read them from the controller.
inline constexpr std::string_view kBackupWithoutParams =
    "Параметры блока в этом сеансе не считаны: в резервной копии только калибровки.";
// The parameter write's question (fields out of range) says how many fields will change.
inline constexpr std::string_view kParamsWriteDiffCount = "Полей, отличающихся от параметров блока: ";

// "Восстановить из резервной копии": the backups of the data folder.
inline constexpr std::string_view kRestoreBackupCaption = "Восстановить из резервной копии";
inline constexpr std::string_view kRestoreBackupPrompt =
    "Резервные копии того, что было в блоке перед каждой записью. Выбранная копия загружается в "
    "память как один шаг истории (его можно отменить); в блок она попадёт только обычной записью.";
inline constexpr std::string_view kRestoreNoBackups =
    "Резервных копий пока нет: копия того, что было в блоке, сохраняется перед каждой записью.";
inline constexpr std::string_view kBackupOpenFilter =
    "Резервные копии (*.zfd *.parw)|*.zfd;*.parw|Калибровки (*.zfd)|*.zfd|Параметры (*.parw)|*.parw";
inline constexpr std::string_view kBackupKindCurves = "калибровки";
inline constexpr std::string_view kBackupKindParams = "параметры";
inline constexpr std::string_view kBackupNotAMap = "это не файл карты (.zfd) целиком.";
inline constexpr std::string_view kBackupParamsSize = "копия параметров должна занимать ровно 64 байта.";
inline constexpr std::string_view kRestoredCurvesOnly =
    "Из резервной копии загружены калибровки. Параметров в ней нет: в тот раз они не были "
    "считаны из блока, параметры в памяти не изменены.";

// The link was lost while a read ran; what was being read is as it was in memory.
inline constexpr std::string_view kCurvesReadCut =
    "Чтение прервано: связь с блоком потеряна. Калибровки в памяти не изменены.";
inline constexpr std::string_view kParamsReadCut =
    "Чтение прервано: связь с блоком потеряна. Параметры в памяти не изменены.";
// The read of what the controller held, before a write: the write did not start.
inline constexpr std::string_view kBackupReadCut =
    "Чтение прервано: связь с блоком потеряна, запись в блок не начата. Данные в памяти не "
    "изменены.";

}  // namespace zelt::sync_text
