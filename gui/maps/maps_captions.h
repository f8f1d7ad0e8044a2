#pragma once

// Fixed texts of the calibration map window, its context menu and the backup of the
// controller's curves (UTF-8). The texts shared with the core are in text/maps_texts.h.

namespace zelt::captions {

inline constexpr const char* kUOZFormCaption = "Карты калибровок микропроцессорной системы Zelt";
inline constexpr const char* kUOZNumLabel = "Калибровка";
inline constexpr const char* kRashNumLabel = "Расход воздуха";
inline constexpr const char* kPointDataStart = "Обороты";
inline constexpr const char* kAddDataCaption = "Расшир.";
inline constexpr const char* kRepozitButtonCaption = "Интернет хранилище";
inline constexpr const char* kBottomAxisDesignTitle = "Обороты ПКВ";
inline constexpr const char* kLeftAxisDesignTitle = "Градусы УОЗ";

// Actions.
inline constexpr const char* kLogVisibleCaption = "Логарифмическая шкала";
inline constexpr const char* kShowValueCaption = "Показать значения на графике";
inline constexpr const char* kUOZVisibleCaption = "Показать УОЗ в реальном времени";
inline constexpr const char* kShowRashSosedCaption = "Показывать соседние расходы";
inline constexpr const char* kRepozitCaption = "Глобальное хранилище настроек";
inline constexpr const char* kLoadTableCaption = "Загрузить калибровки";
inline constexpr const char* kLoadTableHint = "Загрузить калибровки из блока";
inline constexpr const char* kSaveTableCaption = "Сохранить калибровки";
inline constexpr const char* kSaveTableHint = "Соханить калибровки в блок";  // sic, as the users know it

// Context menu `PopupUOZ`.
inline constexpr const char* kLoadDataMenu = "Загрузить данные";
inline constexpr const char* kFromBlockMenu = "Из блока";
inline constexpr const char* kSaveDataMenu = "Сохранить данные";
inline constexpr const char* kToBlockMenu = "В блок";

// The backup of the controller's curves before they are overwritten.
inline constexpr const char* kBackupFolder = "backups";

}  // namespace zelt::captions
