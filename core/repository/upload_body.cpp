/*
 * Checks the file info of a map upload and packs it with the map image into one request body.
 * buildUploadBody first refuses blank fields with a message naming them, then refuses an image of
 * the wrong size; only after both checks is the header built from the trimmed texts.
 */
#include "repository/upload_body.h"

#include "text/repository_texts.h"

namespace zelt {

std::string trimRepositoryText(std::string_view text) {
  // The cast makes bytes of 0x80 and above, such as code page 1251 letters, count as text rather
  // than blank.
  auto blank = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
  while (!text.empty() && blank(text.front())) {
    text.remove_prefix(1);
  }
  while (!text.empty() && blank(text.back())) {
    text.remove_suffix(1);
  }
  return std::string(text);
}

bool uploadInfoComplete(const UploadFileInfo& info) {
  return !trimRepositoryText(info.author).empty() && !trimRepositoryText(info.vehicle).empty() &&
         !trimRepositoryText(info.note).empty() && !trimRepositoryText(info.engineVolume).empty();
}

std::vector<std::string> blankUploadFields(const UploadFileInfo& info) {
  const std::pair<const std::string*, std::string_view> fields[] = {
      {&info.author, kUploadFieldAuthor},
      {&info.vehicle, kUploadFieldVehicle},
      {&info.engineVolume, kUploadFieldEngineVolume},
      {&info.note, kUploadFieldNote},
  };
  std::vector<std::string> blank;
  for (const auto& [value, caption] : fields) {
    if (trimRepositoryText(*value).empty()) blank.emplace_back(caption);
  }
  return blank;
}

std::string uploadInfoMissingText(const UploadFileInfo& info) {
  std::string text(kRepositoryFillFileInfo);
  const std::vector<std::string> blank = blankUploadFields(info);
  if (blank.empty()) return text;
  text += kUploadBlankFieldsPrefix;
  for (std::size_t i = 0; i < blank.size(); ++i) {
    // With author and note blank, the message ends in the author caption, ", ", the note caption
    // and a full stop.
    text += (i == 0 ? "" : ", ") + blank[i];
  }
  return text + ".";
}

UploadBody buildUploadBody(const UploadFileInfo& info, std::span<const std::uint8_t> mapImage) {
  UploadBody result;
  if (!uploadInfoComplete(info)) {
    result.error = uploadInfoMissingText(info);
    return result;
  }
  if (mapImage.size() != kUploadMapImageSize) {
    result.error = std::string(kRepositoryBadMapImage);
    return result;
  }
  // The magic is cut to 7 characters but, unlike the other texts, not trimmed.
  const std::string magic = info.mapMagic.substr(0, 7);
  const std::string header = "$#" + trimRepositoryText(info.author) + "$#" +
                             trimRepositoryText(info.vehicle) + "$#" + trimRepositoryText(info.note) + "$#" +
                             trimRepositoryText(info.engineVolume) + "$#" + magic + "$#" +
                             trimRepositoryText(info.password) + "$";
  // The length counts only the header's bytes: author A, vehicle B, note C, volume 1.6, magic
  // ABCDEFG and password p give a 27-byte header, so the body starts
  // "27$#A$#B$#C$#1.6$#ABCDEFG$#p$".
  const std::string length = std::to_string(header.size());
  result.body.reserve(length.size() + header.size() + mapImage.size());
  result.body.insert(result.body.end(), length.begin(), length.end());
  result.body.insert(result.body.end(), header.begin(), header.end());
  result.body.insert(result.body.end(), mapImage.begin(), mapImage.end());
  result.ok = true;
  return result;
}

}  // namespace zelt
