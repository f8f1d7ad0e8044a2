#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>
#include <string_view>

#include "util/bytes.h"

namespace zelt {

// The map image sent with an upload: file info, curve array and parameter image.
inline constexpr std::size_t kUploadMapImageSize = 45928;

// The file info of the map being uploaded, as code page 1251 text.
struct UploadFileInfo {
  std::string author;
  std::string vehicle;
  std::string note;
  std::string engineVolume;
  std::string mapMagic;  // only its first 7 characters travel
  std::string password;  // already coded by `EncodeString`
};

struct UploadBody {
  bool ok = false;
  Bytes body;
  std::string error;  // the message for the user when not ok
};

// White space (any character up to the space) removed from both ends.
[[nodiscard]] std::string trimRepositoryText(std::string_view text);

// The author, vehicle make, note and engine volume must all hold more than white space.
[[nodiscard]] bool uploadInfoComplete(const UploadFileInfo& info);
// The captions of the fields that are blank, in the bulk window's order of the four: "Автор",
// "Транспортное средство", "Объем двигателя", "Примечание".
[[nodiscard]] std::vector<std::string> blankUploadFields(const UploadFileInfo& info);
// The refusal of an upload with blank fields: the request to fill them, naming them.
[[nodiscard]] std::string uploadInfoMissingText(const UploadFileInfo& info);

// The upload body: the decimal length L of the header, the header of L characters
//   "$#" author "$#" vehicle "$#" note "$#" volume "$#" magic "$#" password "$"
// (each text trimmed), then the 45928 bytes of the map image. Refused with "Заполните
// дополнительные данные по файлу." when the file info is incomplete.
[[nodiscard]] UploadBody buildUploadBody(const UploadFileInfo& info, std::span<const std::uint8_t> mapImage);

}  // namespace zelt
