#pragma once

// What the windows show while the controller is not connected.
namespace zelt::texts {

inline constexpr const char* kNoLink = "Нет связи";
// Under the banner of the live window: the values on view are the last ones received.
inline constexpr const char* kNoLinkDetail = "показаны последние принятые значения";
// The hint of the mark in the map and parameters windows.
inline constexpr const char* kNoLinkHint =
    "Блок не подключён или связь с ним потеряна: чтение и запись недоступны до восстановления связи.";

}  // namespace zelt::texts
