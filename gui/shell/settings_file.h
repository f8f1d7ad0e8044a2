#pragma once

#include <QSettings>
#include <QString>
#include <memory>

namespace zelt {

inline constexpr const char* kSettingsFileName = "Settings_tirel.ini";
inline constexpr const char* kSettingsVersion = "ZTFS00F";

// Opens "Settings_tirel.ini" in the data folder. A file whose "Version" in section "Main" is
// not this release's (a missing key reads as "0") is deleted and made anew with that single
// entry, so every window starts from its design values. QSettings writes through a temporary
// file and a rename, so an interrupted save never leaves a truncated file.
[[nodiscard]] std::unique_ptr<QSettings> openSettingsFile(const QString& dataFolder);

// Window position helpers: every window keeps its left and top under its own group.
void saveWindowPosition(QSettings& settings, const QString& group, const class QWidget& window);
void restoreWindowPosition(QSettings& settings, const QString& group, class QWidget& window);

}  // namespace zelt
