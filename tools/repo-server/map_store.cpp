/*
 * Builds the upper-cased code page 1251 key used to compare entries, and sums an entry's seven
 * fields into its quota size.
 */
#include "map_store.h"

#include "text/cp1251.h"

namespace zelt::repo {

std::string entryKeyText(std::string_view text) {
  return cp1251ToUpper(text);
}

std::int64_t storedSize(const NewEntry& e) {
  return static_cast<std::int64_t>(e.author.size() + e.vehicle.size() + e.note.size() +
                                   e.engineVolume.size() + e.magic.size() + e.passwordHash.size() +
                                   e.image.size());
}

}  // namespace zelt::repo
