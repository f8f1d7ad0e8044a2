/*
 * Keeps the repository window's entry list and derives the make and volume choices from it. Every
 * comparison is made on listedText, so a make taken from makes() feeds volumes(), and both choices
 * feed matching().
 */
#include "repository_entries.h"

#include <algorithm>

#include "text/cp1251.h"

namespace zelt {
namespace {

// Sorting first puts equal texts side by side, since std::unique drops only adjacent repeats:
// {"VAZ", "GAZ", "VAZ"} becomes {"GAZ", "VAZ"}.
QStringList sortedDistinct(QStringList items) {
  std::sort(items.begin(), items.end());
  items.erase(std::unique(items.begin(), items.end()), items.end());
  return items;
}

}  // namespace

QString entryText(const std::string& cp1251) {
  return QString::fromStdString(cp1251ToUtf8(cp1251));
}

QString listedText(const std::string& cp1251) {
  return entryText(cp1251).toUpper();
}

void RepositoryEntries::setEntries(std::vector<RepositoryEntry> entries) {
  m_entries = std::move(entries);
}

QStringList RepositoryEntries::makes() const {
  QStringList items;
  for (const RepositoryEntry& e : m_entries) {
    items << listedText(e.Avto);
  }
  return sortedDistinct(items);
}

QStringList RepositoryEntries::volumes(const QString& make) const {
  QStringList items;
  for (const RepositoryEntry& e : m_entries) {
    if (listedText(e.Avto) == make) {
      items << listedText(e.EngineV);
    }
  }
  return sortedDistinct(items);
}

// Returns positions for at(). Make and volume must be in listed form, as makes() and volumes()
// give them, or nothing matches.
std::vector<std::size_t> RepositoryEntries::matching(const QString& make, const QString& volume) const {
  std::vector<std::size_t> shown;
  for (std::size_t i = 0; i < m_entries.size(); ++i) {
    if (listedText(m_entries[i].Avto) == make && listedText(m_entries[i].EngineV) == volume) {
      shown.push_back(i);
    }
  }
  return shown;
}

}  // namespace zelt
