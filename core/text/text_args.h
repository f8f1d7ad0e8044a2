#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace zelt::texts {

// The fixed text with "%1", "%2", ... replaced by the arguments in order (each at its first
// place), as the windows' texts are written.
[[nodiscard]] inline std::string withArgs(std::string_view pattern, std::initializer_list<std::string> args) {
  std::string out(pattern);
  int n = 1;
  for (const auto& arg : args) {
    const std::string key = "%" + std::to_string(n++);
    if (const auto at = out.find(key); at != std::string::npos) out.replace(at, key.size(), arg);
  }
  return out;
}

}  // namespace zelt::texts
