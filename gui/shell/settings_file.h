#pragma once

#include <QList>
#include <QPoint>
#include <QRect>
#include <QSettings>
#include <QString>
#include <memory>

class QWidget;

namespace zelt {

inline constexpr const char* kSettingsFileName = "Settings_tirel.ini";
inline constexpr const char* kSettingsVersion = "ZTFS00F";

// Opens "Settings_tirel.ini" in the data folder. A file whose "Version" in section "Main" is
// not this release's (a missing key reads as "0") is deleted and made anew with that single
// entry, so every window starts from its design values. QSettings writes through a temporary
// file and a rename, so an interrupted save never leaves a truncated file.
[[nodiscard]] std::unique_ptr<QSettings> openSettingsFile(const QString& dataFolder);

// Window places. Every window keeps, under its own group, "Left" and "Top" (the outer corner
// of its frame, as the user sees it) and "ClientLeft" and "ClientTop" (the corner of the area
// inside the frame). A window is put back by its inner corner: that is the one position every
// window manager honours before it has drawn the frame, so a window comes back exactly where
// it was left, start after start. A file with only "Left" and "Top" places the frame there.
void saveWindowPosition(QSettings& settings, const QString& group, const QWidget& window);
// False when the group holds no place (the window keeps its default place).
bool restoreWindowPosition(QSettings& settings, const QString& group, QWidget& window);

// The frame rectangle moved, when needed, so that the window can be seen and taken by its
// title bar: unchanged when the top strip of the frame lies on one of the screens' available
// areas over at least a little width; otherwise moved onto the nearest area, inside it as far
// as it fits (top left corner first). No areas: unchanged.
[[nodiscard]] QRect keepOnScreens(const QRect& frame, const QList<QRect>& areas);

// Where the frame of a window shown for the first time (no stored place) goes, so that it leaves
// the main window's buttons free: below the main window at its left edge; when it does not fit
// below, beside it (right, then left); when it fits nowhere, below all the same. Kept inside
// `area` across as far as it fits.
[[nodiscard]] QPoint firstPlace(const QRect& mainFrame, const QSize& frameSize, const QRect& area);

}  // namespace zelt
