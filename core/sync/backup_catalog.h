#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "maps/calibration_set.h"
#include "params/param_image.h"

namespace zelt {

// The backups a write keeps of what the controller held, in the data folder's "backups"
// folder: the curves as a map file (.zfd, with the parameter image when it was read from the
// controller too), the parameter image alone as its 64 bytes (.parw). The name carries the chip
// identifier and the local time: 46543210-20261213-185315.zfd, with -2, -3… when two backups
// fall in one second.
enum class BackupKind { Curves, Params };

struct BackupEntry {
  std::filesystem::path path;
  BackupKind kind = BackupKind::Curves;
  std::uint32_t chip = 0;
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  int serial = 1;  // the -N of backups kept within one second
};

// The backup a file name describes, or nothing for any other file.
[[nodiscard]] std::optional<BackupEntry> parseBackupName(const std::filesystem::path& path);
// Every backup of the folder, newest first; other files are left out. A missing folder is an
// empty list.
[[nodiscard]] std::vector<BackupEntry> listBackups(const std::filesystem::path& folder);
// One line for the list the user chooses from (UTF-8): date, time, chip and what it holds.
[[nodiscard]] std::string describeBackup(const BackupEntry& entry);

// A backup's content: the curves of a .zfd, and the parameters where the backup holds them (a
// curve backup made while the controller's parameters were unknown carries none).
struct BackupContent {
  std::optional<CalibrationSet> curves;
  std::optional<ParamImage> params;
  std::string error;  // could not be read (UTF-8); nothing else is meaningful then
};
[[nodiscard]] BackupContent readBackup(const BackupEntry& entry);

}  // namespace zelt
