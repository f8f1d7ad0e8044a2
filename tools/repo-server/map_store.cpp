#include "map_store.h"

#include "text/cp1251.h"

namespace zelt::repo {

std::string entryKeyText(std::string_view text) {
  return cp1251ToUpper(text);
}

}  // namespace zelt::repo
