#include "settings_file.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <algorithm>
#include <limits>

namespace zelt {

std::unique_ptr<QSettings> openSettingsFile(const QString& dataFolder) {
  const QString path = QDir(dataFolder).filePath(kSettingsFileName);
  {
    QSettings existing(path, QSettings::IniFormat);
    const QString version = existing.value("Main/Version", "0").toString();
    if (version == kSettingsVersion) {
      return std::make_unique<QSettings>(path, QSettings::IniFormat);
    }
  }
  QFile::remove(path);
  auto settings = std::make_unique<QSettings>(path, QSettings::IniFormat);
  settings->setValue("Main/Version", kSettingsVersion);
  settings->sync();
  return settings;
}

namespace {

// How much of the title bar must lie on a screen for the window to stay where it is.
constexpr int kTitleStrip = 24;
constexpr int kVisibleWidth = 80;

// A frame's distance to an area: 0 when they overlap.
long long distanceSquared(const QRect& frame, const QRect& area) {
  const long long dx = std::max({0, area.left() - frame.right(), frame.left() - area.right()});
  const long long dy = std::max({0, area.top() - frame.bottom(), frame.top() - area.bottom()});
  return dx * dx + dy * dy;
}

bool readPoint(QSettings& settings, const QString& x, const QString& y, QPoint& point) {
  if (!settings.contains(x) || !settings.contains(y)) return false;
  bool okX = false;
  bool okY = false;
  const int px = settings.value(x).toInt(&okX);
  const int py = settings.value(y).toInt(&okY);
  // Far beyond any desktop: a damaged file, not a place.
  constexpr int kFar = 1'000'000;
  if (!okX || !okY || std::abs(px) > kFar || std::abs(py) > kFar) return false;
  point = QPoint(px, py);
  return true;
}

}  // namespace

QRect keepOnScreens(const QRect& frame, const QList<QRect>& areas) {
  if (areas.isEmpty()) return frame;
  const QRect strip(frame.left(), frame.top(), frame.width(), std::min(kTitleStrip, frame.height()));
  for (const QRect& area : areas) {
    const QRect seen = strip.intersected(area);
    // The whole title bar's height, and enough of its width to take it with the mouse.
    if (frame.top() >= area.top() && seen.height() == strip.height() &&
        seen.width() >= std::min(kVisibleWidth, frame.width())) {
      return frame;
    }
  }
  const QRect* nearest = &areas.front();
  long long best = std::numeric_limits<long long>::max();
  for (const QRect& area : areas) {
    const long long d = distanceSquared(frame, area);
    if (d < best) {
      best = d;
      nearest = &area;
    }
  }
  QRect moved = frame;
  // Inside the area where it fits; a window larger than the area keeps its top left corner in.
  moved.moveLeft(std::max(nearest->left(), std::min(frame.left(), nearest->right() + 1 - frame.width())));
  moved.moveTop(std::max(nearest->top(), std::min(frame.top(), nearest->bottom() + 1 - frame.height())));
  return moved;
}

void saveWindowPosition(QSettings& settings, const QString& group, const QWidget& window) {
  const QPoint frame = window.frameGeometry().topLeft();
  const QPoint client = window.geometry().topLeft();
  settings.setValue(group + "/Left", frame.x());
  settings.setValue(group + "/Top", frame.y());
  settings.setValue(group + "/ClientLeft", client.x());
  settings.setValue(group + "/ClientTop", client.y());
}

QPoint firstPlace(const QRect& mainFrame, const QSize& frameSize, const QRect& area) {
  constexpr int kGap = 4;
  const auto across = [&](int x) {
    return std::max(area.left(), std::min(x, area.right() + 1 - frameSize.width()));
  };
  const auto down = [&](int y) {
    return std::max(area.top(), std::min(y, area.bottom() + 1 - frameSize.height()));
  };
  const int belowTop = mainFrame.bottom() + 1 + kGap;
  if (belowTop + frameSize.height() <= area.bottom() + 1) return {across(mainFrame.left()), belowTop};
  const int rightLeft = mainFrame.right() + 1 + kGap;
  if (rightLeft + frameSize.width() <= area.right() + 1) return {rightLeft, down(mainFrame.top())};
  const int leftLeft = mainFrame.left() - kGap - frameSize.width();
  if (leftLeft >= area.left()) return {leftLeft, down(mainFrame.top())};
  return {across(mainFrame.left()), belowTop};
}

bool restoreWindowPosition(QSettings& settings, const QString& group, QWidget& window) {
  QPoint frame;
  if (!readPoint(settings, group + "/Left", group + "/Top", frame)) return false;
  QPoint client;
  const bool hasClient = readPoint(settings, group + "/ClientLeft", group + "/ClientTop", client);
  // The frame's borders as they were when the place was stored (none known: none).
  QPoint border = hasClient ? client - frame : QPoint();
  if (border.x() < 0 || border.y() < 0 || border.x() > 64 || border.y() > 128) {
    border = QPoint();
  }
  // A window not sized yet takes the size its first showing would give it, since placing it
  // by its inner area fixes its size too.
  if (!window.testAttribute(Qt::WA_Resized)) window.adjustSize();
  QList<QRect> areas;
  for (const QScreen* screen : QGuiApplication::screens()) areas << screen->availableGeometry();
  const QSize size = window.size();
  const QRect wanted(frame, QSize(size.width() + 2 * border.x(), size.height() + border.y() + border.x()));
  const QPoint placed = keepOnScreens(wanted, areas).topLeft();
  if (hasClient) {
    window.setGeometry(QRect(placed + border, size));
  } else {
    window.move(placed);
  }
  return true;
}

}  // namespace zelt
