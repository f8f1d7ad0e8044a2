#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "repo_service.h"

namespace zelt::repo {

// The parts of a multipart/form-data body, each with the name of its Content-Disposition
// header. `contentType` is the request's Content-Type header. nullopt when the type is not
// multipart/form-data, its boundary is missing or odd, or the body is not a well-formed list of
// parts ending in the closing delimiter. At most 16 parts are taken; more make the body
// malformed.
[[nodiscard]] std::optional<std::vector<UploadPart>> parseMultipartFormData(std::string_view contentType,
                                                                            std::string_view body);

}  // namespace zelt::repo
