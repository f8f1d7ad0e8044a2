// The repository answer scanner, the list and download parsers, and Base64 decoding.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "repository/answer_scanner.h"
#include "repository/base64.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  (void)zelt::scanAnswer(text);
  (void)zelt::parseEntryList(text);
  (void)zelt::parseDownloadAnswer(text);
  zelt::Bytes out;
  (void)zelt::decodeBase64(text, out);
  return 0;
}
