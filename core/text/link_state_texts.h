#pragma once

// What the windows show while the controller is not connected.
namespace zelt::texts {

inline constexpr const char* kNoLink = "Нет связи";
// Under the banner of the live window: the values on view are the last ones received.
inline constexpr const char* kNoLinkDetail = "показаны последние принятые значения";

}  // namespace zelt::texts
