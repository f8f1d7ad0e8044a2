#pragma once

#include <filesystem>
#include <string>

#include "sim_controller.h"

namespace zelt::sim {

// The simulated controller's memory kept in a .zfd map file between runs.
bool loadSimMap(const std::filesystem::path& path, SimController& sim, std::string& error);
bool saveSimMap(const std::filesystem::path& path, SimController& sim, std::string& error);

}  // namespace zelt::sim
