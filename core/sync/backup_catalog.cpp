/*
 * Finds backup files by their names, orders them, describes them for the user and reads their
 * content back. parseBackupName is the only test of what counts as a backup. listBackups applies
 * it to each regular file of the folder, and readBackup checks the file's bytes against the kind
 * that the extension gave.
 */
#include "sync/backup_catalog.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <system_error>
#include <tuple>

#include "maps/map_image.h"
#include "maps/zfd_reader.h"
#include "text/sync_texts.h"
#include "util/atomic_file.h"

namespace zelt {

namespace {

// from_chars alone would accept a leading minus sign; the check that every character is a digit
// rules it out, and an empty text fails at once.
bool digits(std::string_view text, int& out) {
  if (text.empty()) return false;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return ec == std::errc() && end == text.data() + text.size() &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool validTime(const BackupEntry& e) {
  // A loose range check: any month may have a day up to 31, and a second of 60 passes.
  return e.year >= 1970 && e.month >= 1 && e.month <= 12 && e.day >= 1 && e.day <= 31 && e.hour <= 23 &&
         e.minute <= 59 && e.second <= 60;
}

}  // namespace

std::optional<BackupEntry> parseBackupName(const std::filesystem::path& path) {
  BackupEntry e;
  e.path = path;
  const std::string ext = path.extension().string();
  if (ext == ".zfd") {
    e.kind = BackupKind::Curves;
  } else if (ext == ".parw") {
    e.kind = BackupKind::Params;
  } else {
    return std::nullopt;
  }
  // The stem needs at least 24 characters: 8 hex digits of the chip, then date and time digits at
  // fixed places, with dashes at 8 and 17.
  const std::string stem = path.stem().string();
  // CHIP8-YYYYMMDD-HHMMSS[-N]
  if (stem.size() < 8 + 1 + 8 + 1 + 6 || stem[8] != '-' || stem[17] != '-') return std::nullopt;
  std::uint32_t chip = 0;
  const auto [end, ec] = std::from_chars(stem.data(), stem.data() + 8, chip, 16);
  if (ec != std::errc() || end != stem.data() + 8) return std::nullopt;
  e.chip = chip;
  const std::string_view s(stem);
  if (!digits(s.substr(9, 4), e.year) || !digits(s.substr(13, 2), e.month) || !digits(s.substr(15, 2), e.day) ||
      !digits(s.substr(18, 2), e.hour) || !digits(s.substr(20, 2), e.minute) ||
      !digits(s.substr(22, 2), e.second)) {
    return std::nullopt;
  }
  // Only a suffix from -2 up is accepted; a -1 or a non-number after the dash means the file is no
  // backup, and a name with no suffix keeps serial 1.
  if (stem.size() > 24) {
    if (stem[24] != '-' || !digits(s.substr(25), e.serial) || e.serial < 2) return std::nullopt;
  }
  if (!validTime(e)) return std::nullopt;
  return e;
}

std::vector<BackupEntry> listBackups(const std::filesystem::path& folder) {
  std::vector<BackupEntry> out;
  std::error_code ec;
  // Errors go to ec instead of throwing, so a missing or unreadable folder ends the loop with
  // whatever was found so far.
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    if (!it->is_regular_file(ec)) continue;
    if (auto entry = parseBackupName(it->path())) out.push_back(std::move(*entry));
  }
  auto key = [](const BackupEntry& e) {
    return std::tie(e.year, e.month, e.day, e.hour, e.minute, e.second, e.serial);
  };
  // Sorting by time and then serial, both descending, puts the newest first and a -3 before a -2
  // of the same second; the path breaks any tie that remains.
  std::sort(out.begin(), out.end(), [&](const BackupEntry& a, const BackupEntry& b) {
    if (key(a) != key(b)) return key(a) > key(b);
    return a.path > b.path;
  });
  return out;
}

std::string describeBackup(const BackupEntry& e) {
  char head[64];
  std::snprintf(head, sizeof head, "%02d.%02d.%04d %02d:%02d:%02d   ChipID %08X   ", e.day, e.month, e.year, e.hour,
                e.minute, e.second, static_cast<unsigned>(e.chip));
  std::string out(head);
  out += e.kind == BackupKind::Curves ? sync_text::kBackupKindCurves : sync_text::kBackupKindParams;
  return out;
}

BackupContent readBackup(const BackupEntry& entry) {
  BackupContent out;
  Bytes bytes;
  std::string error;
  if (!readWholeFile(entry.path, bytes, error)) {
    out.error = entry.path.string() + ": " + error;
    return out;
  }
  if (entry.kind == BackupKind::Params) {
    if (bytes.size() != kParamImageSize) {
      out.error = entry.path.string() + ": " + std::string(sync_text::kBackupParamsSize);
      return out;
    }
    ParamImage image{};
    std::copy(bytes.begin(), bytes.end(), image.begin());
    out.params = image;
    return out;
  }
  const ZfdFile file = readZfd(bytes);
  // A map file whose magic is accepted may still be too short to hold a whole image.
  if (!file.magicAccepted || bytes.size() < kMapImageSize) {
    out.error = entry.path.string() + ": " + std::string(sync_text::kBackupNotAMap);
    return out;
  }
  out.curves = file.image.calibration();
  // A backup made while the controller's parameters were unknown leaves them zero.
  const ParamImage& params = file.image.params();
  if (std::any_of(params.begin(), params.end(), [](std::uint8_t b) { return b != 0; })) {
    out.params = params;
  }
  return out;
}

}  // namespace zelt
