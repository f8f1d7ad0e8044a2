#pragma once

#include <QString>
#include <QStringList>
#include <cstddef>
#include <vector>

#include "repository/answer_scanner.h"

namespace zelt {

// The entry list of the repository window and its two choices, make and engine volume. The
// lists show capitals, so makes and volumes are told apart without regard to letter case:
// "vaz" and "VAZ" are one make.
class RepositoryEntries {
 public:
  void setEntries(std::vector<RepositoryEntry> entries);
  void clear() { m_entries.clear(); }

  [[nodiscard]] const std::vector<RepositoryEntry>& entries() const { return m_entries; }
  [[nodiscard]] std::size_t size() const { return m_entries.size(); }
  [[nodiscard]] const RepositoryEntry& at(std::size_t index) const { return m_entries.at(index); }

  // Every distinct make, in capitals, sorted.
  [[nodiscard]] QStringList makes() const;
  // Every distinct engine volume among the entries of this make, in capitals, sorted.
  [[nodiscard]] QStringList volumes(const QString& make) const;
  // The entries of this make and volume, in list order.
  [[nodiscard]] std::vector<std::size_t> matching(const QString& make, const QString& volume) const;

 private:
  std::vector<RepositoryEntry> m_entries;
};

// An entry's text (code page 1251) for the screen.
[[nodiscard]] QString entryText(const std::string& cp1251);
// The form a make or volume is listed and compared in.
[[nodiscard]] QString listedText(const std::string& cp1251);

}  // namespace zelt
