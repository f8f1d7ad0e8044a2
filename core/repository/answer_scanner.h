#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "util/bytes.h"

namespace zelt {

// The repository service answers lists and downloads as text with four kinds of marked item:
//   "<div>" … "</div>"  a new entry begins
//   "#" … "$"           the next field of the current entry
//   "%%%" … "&&&"       a map file in Base64
//   "*&" … "&*"         the service refuses this client's version
enum class AnswerItemKind { Div, Dt, In, Wrong };

struct AnswerItem {
  AnswerItemKind kind = AnswerItemKind::Div;
  std::size_t position = 0;  // of the start marker
  std::string value;         // between the start marker and the first end marker after it

  bool operator==(const AnswerItem&) const = default;
};

// Every item of every kind, in the order of their positions in the answer. Each kind is looked
// for on its own, so items of different kinds may nest (a "div" item around its "dt" items); a
// start marker with no end marker after it begins no item.
[[nodiscard]] std::vector<AnswerItem> scanAnswer(std::string_view answer);

// One stored map as the list shows it. Texts are code page 1251, each cut to its field size.
struct RepositoryEntry {
  std::string ID;
  std::string Autor;
  std::string Avto;
  std::string Prim;
  std::string EngineV;
  std::string VersionSystem;
  std::string Key;  // the entry's password as `EncodeString` codes it

  bool operator==(const RepositoryEntry&) const = default;
};

// Field sizes in characters, in field order: ID, Autor, Avto, Prim, EngineV, VersionSystem, Key.
inline constexpr std::array<std::size_t, 7> kRepositoryFieldSizes = {8, 32, 17, 147, 6, 20, 20};

struct EntryListAnswer {
  bool empty = false;         // nothing came back: no access, or the service is too old
  bool wrongVersion = false;  // a "Wrong" item: the window closes
  std::vector<RepositoryEntry> entries;
};

// The answer to a list request. "dt" items before the first "div" item, and beyond the seventh
// of an entry, belong to no field and are dropped.
[[nodiscard]] EntryListAnswer parseEntryList(std::string_view answer);

enum class DownloadVerdict {
  Empty,         // nothing came back
  NothingFound,  // neither a map nor a refusal: nothing changes
  Map,           // mapFile holds the map file's bytes
  BadMap,        // the map item is not valid Base64, or holds nothing
  WrongVersion,  // the service refuses this client's version
};

struct DownloadAnswer {
  DownloadVerdict verdict = DownloadVerdict::NothingFound;
  Bytes mapFile;
};

// The answer to a download request; the first "in" or "Wrong" item decides.
[[nodiscard]] DownloadAnswer parseDownloadAnswer(std::string_view answer);

}  // namespace zelt
