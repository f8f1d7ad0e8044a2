#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "map_store.h"

namespace zelt::repo {

// Answers of the list and download requests are read by scanning for marked items:
//   "<div>" … "</div>" one entry, "#" … "$" its next field, "%%%" … "&&&" a map in Base64,
//   "*&" … "&*" a refused client version.
// The text around the items holds none of the markers, so that an empty repository still
// answers with something (an empty answer means "no access" to the client).

// One "<div>" item per entry with its seven fields: number, author, make, note, volume, magic
// and an empty password code: codes are never published.
[[nodiscard]] std::string buildListAnswer(const std::vector<EntrySummary>& entries);

// The parts of that answer: its start, one entry's item and its end, for an answer put
// together from items kept ready.
[[nodiscard]] std::string_view listAnswerStart();
[[nodiscard]] std::string buildListItem(const EntrySummary& entry);
[[nodiscard]] std::string_view listAnswerEnd();

// The map image in standard Base64 inside one "%%%" … "&&&" item.
[[nodiscard]] std::string buildMapAnswer(std::span<const std::uint8_t> image);

// The "*&" … "&*" item for a client of another protocol version.
[[nodiscard]] std::string buildOtherVersionAnswer();

// Standard Base64 with "=" fill, no line breaks.
[[nodiscard]] std::string encodeBase64(std::span<const std::uint8_t> bytes);

// A stored text made fit for a field item: control characters, "$", "#" and every character of
// a marker sequence become "?". Uploads with such texts are refused, so this only matters for a
// database changed by other means; it keeps one bad entry from breaking every client's list.
[[nodiscard]] std::string listFieldText(std::string_view text);

}  // namespace zelt::repo
