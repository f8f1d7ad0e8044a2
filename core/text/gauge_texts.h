#pragma once

#include <string_view>

// The fixed texts of the analog gauge control.
namespace zelt::text {

inline constexpr std::string_view kGaugeDefaultCaption = "mV";

}  // namespace zelt::text
