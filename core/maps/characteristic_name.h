#pragma once

#include <string>

#include "text/maps_texts.h"

namespace zelt {

// A characteristic's Russian name as the lists show it, without the padding blanks; empty for
// a number outside the eight.
[[nodiscard]] inline std::string characteristicName(int characteristic) {
  if (characteristic < 0 || characteristic >= static_cast<int>(kCharacteristicItems.size())) return {};
  std::string name(kCharacteristicItems[static_cast<std::size_t>(characteristic)]);
  while (!name.empty() && name.back() == ' ') name.pop_back();
  return name;
}

}  // namespace zelt
