/*
 * Splits a repository service answer into marked items and reads them as an entry list or as a
 * downloaded map. scanAnswer runs one scan per marker kind over the whole text and merges the
 * results by position. parseEntryList then walks that merged list and fills entries field by
 * field, while parseDownloadAnswer stops at the first map or refusal.
 */
#include "repository/answer_scanner.h"

#include <algorithm>

#include "repository/base64.h"

namespace zelt {
namespace {

struct Markers {
  AnswerItemKind kind;
  std::string_view start;
  std::string_view end;
};

constexpr std::array<Markers, 4> kMarkers = {{
    {AnswerItemKind::Div, "<div>", "</div>"},
    {AnswerItemKind::Dt, "#", "$"},
    {AnswerItemKind::In, "%%%", "&&&"},
    {AnswerItemKind::Wrong, "*&", "&*"},
}};

// Scanning resumes after each end marker, so items of one kind never overlap; the first start
// marker left without an end marker stops the scan for that kind.
void scanKind(std::string_view answer, const Markers& m, std::vector<AnswerItem>& items) {
  std::size_t from = 0;
  while (from < answer.size()) {
    const std::size_t start = answer.find(m.start, from);
    if (start == std::string_view::npos) {
      return;
    }
    const std::size_t valueStart = start + m.start.size();
    const std::size_t end = answer.find(m.end, valueStart);
    if (end == std::string_view::npos) {
      return;
    }
    items.push_back({m.kind, start, std::string(answer.substr(valueStart, end - valueStart))});
    from = end + m.end.size();
  }
}

std::string* fieldOf(RepositoryEntry& e, std::size_t index) {
  switch (index) {
    case 0: return &e.ID;
    case 1: return &e.Autor;
    case 2: return &e.Avto;
    case 3: return &e.Prim;
    case 4: return &e.EngineV;
    case 5: return &e.VersionSystem;
    case 6: return &e.Key;
    default: return nullptr;
  }
}

}  // namespace

std::vector<AnswerItem> scanAnswer(std::string_view answer) {
  std::vector<AnswerItem> items;
  for (const Markers& m : kMarkers) {
    scanKind(answer, m, items);
  }
  // Sorting by position puts each div before the fields inside it: for "<div>#a$#b$</div>" the
  // items are Div at 0, Dt at 5 holding "a" and Dt at 8 holding "b".
  std::stable_sort(items.begin(), items.end(),
                   [](const AnswerItem& a, const AnswerItem& b) { return a.position < b.position; });
  return items;
}

EntryListAnswer parseEntryList(std::string_view answer) {
  EntryListAnswer result;
  if (answer.empty()) {
    result.empty = true;
    return result;
  }
  std::size_t nextField = 0;
  for (AnswerItem& item : scanAnswer(answer)) {
    switch (item.kind) {
      case AnswerItemKind::Div:
        result.entries.emplace_back();
        nextField = 0;
        break;
      case AnswerItemKind::Dt:
        // A field longer than its size is cut, so a 10-character ID keeps its first 8; a Wrong
        // item only sets the flag, so entries listed alongside it are still returned.
        if (!result.entries.empty() && nextField < kRepositoryFieldSizes.size()) {
          std::string* field = fieldOf(result.entries.back(), nextField);
          item.value.resize(std::min(item.value.size(), kRepositoryFieldSizes[nextField]));
          *field = std::move(item.value);
          ++nextField;
        }
        break;
      case AnswerItemKind::Wrong: result.wrongVersion = true; break;
      case AnswerItemKind::In: break;
    }
  }
  return result;
}

DownloadAnswer parseDownloadAnswer(std::string_view answer) {
  DownloadAnswer result;
  if (answer.empty()) {
    result.verdict = DownloadVerdict::Empty;
    return result;
  }
  for (const AnswerItem& item : scanAnswer(answer)) {
    if (item.kind == AnswerItemKind::Wrong) {
      result.verdict = DownloadVerdict::WrongVersion;
      return result;
    }
    if (item.kind == AnswerItemKind::In) {
      if (decodeBase64(item.value, result.mapFile) && !result.mapFile.empty()) {
        result.verdict = DownloadVerdict::Map;
      } else {
        result.mapFile.clear();
        result.verdict = DownloadVerdict::BadMap;
      }
      return result;
    }
  }
  return result;
}

}  // namespace zelt
