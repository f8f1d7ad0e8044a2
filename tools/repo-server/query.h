#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zelt::repo {

using QueryParams = std::vector<std::pair<std::string, std::string>>;

// The key=value pairs of the query of a request target ("/Repozit.php?mode=2&number=7"), in
// their order, percent-decoded. A value runs from the first "=" to the next "&", so
// "number=1=1" is the value "1=1", not "1". A "%" that is not followed by two hexadecimal
// digits makes the whole query malformed (nullopt). Empty pieces ("a=1&&b=2") are skipped.
[[nodiscard]] std::optional<QueryParams> parseQuery(std::string_view target);

}  // namespace zelt::repo
