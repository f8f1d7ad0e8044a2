#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>

#include "maps/calibration_set.h"
#include "maps/curve_write_guard.h"
#include "maps/map_image.h"
#include "util/atomic_file.h"
#include "util/bytes.h"

namespace zelt {

// The map in memory as the recovery file keeps it between a change and the next start: the
// whole map image (curves, file info, parameter image) and what filled it, so that after a
// crash or a flat battery the map comes back with its marks.
struct RecoveryState {
  MapImage map;
  CalibrationOrigin origin;                        // what filled the curves
  bool curvesUnkept = false;                       // the curves hold changes neither saved nor written
  bool paramsFilled = false;                       // the parameter image was read, loaded or edited
  bool paramsUnkept = false;                       // and holds changes neither saved nor written
  std::uint32_t controllerChip = 0;                // the controller `controllerCurves` belongs to
  std::optional<CalibrationSet> controllerCurves;  // what that controller was last known to hold
  bool curveWriteCut = false;                      // a curve write to it was cut short

  bool operator==(const RecoveryState& other) const;
  // The map window's mark "Отличается от блока" as it stood.
  [[nodiscard]] bool differsFromController() const {
    return curveWriteCut || (controllerCurves.has_value() && !(*controllerCurves == map.calibration()));
  }
};

// The file: "ZTRECOV" and a NUL, the format version (16 bits), the length of what follows up
// to the checksum (32 bits), the content, and the CRC-32 of every byte before it. Numbers are
// little-endian. Content of version 1: the 45928-byte map image; a flags byte (1 curves
// unkept, 2 parameters filled, 4 parameters unkept, 8 controller's curves known, 16 curve
// write cut); the source of the curves (0 none, 1 controller, 2 file, 3 log, 4 edited), its
// chip (32 bits), its name's length (16 bits) and bytes; the controller's chip (32 bits); the
// controller's 45144-byte curve array when flag 8 is set.
inline constexpr std::uint16_t kRecoveryVersion = 1;
inline constexpr std::size_t kRecoveryHeaderSize = 14;

[[nodiscard]] Bytes recoveryFileBytes(const RecoveryState& state);

enum class RecoveryRead {
  Ok,
  Missing,       // no file: the last run ended cleanly
  NotRecovery,   // not a recovery file at all
  OtherVersion,  // a recovery file of another version of the program
  Truncated,     // shorter than its header says
  Damaged,       // checksum wrong, or longer than its header says
  Inconsistent,  // checksum right but content impossible
  Unreadable,    // the file is there but cannot be read
};

struct RecoveryReadResult {
  RecoveryRead status = RecoveryRead::Missing;
  std::string error;  // the system's reason, for Unreadable
  RecoveryState state;
};

// Never fills `state` half: anything but Ok leaves it as a default state.
[[nodiscard]] RecoveryReadResult parseRecoveryFile(std::span<const std::uint8_t> bytes);
[[nodiscard]] RecoveryReadResult readRecoveryFile(const std::filesystem::path& path);

// Written atomically and flushed to the disk: the old file or the new one, never a mixture.
[[nodiscard]] FileWriteResult writeRecoveryFile(const std::filesystem::path& path,
                                                const RecoveryState& state);

// Moves a file that cannot be used out of the way, beside it as "<name>.bad" (".bad-2",
// ".bad-3", ... when taken), so it is neither loaded nor lost. The new path, or nothing with
// `error` set.
[[nodiscard]] std::optional<std::filesystem::path> setRecoveryFileAside(const std::filesystem::path& path,
                                                                        std::string& error);

// The user's words for why a file was not loaded.
[[nodiscard]] std::string recoveryReadReason(const RecoveryReadResult& result);

}  // namespace zelt
