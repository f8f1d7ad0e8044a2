#include "window_keeper.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include "settings_file.h"

namespace zelt {
namespace {

void keepTitleBarReachable(QWidget& window) {
  if (!window.isVisible() || window.isMaximized() || window.isFullScreen()) return;
  QList<QRect> areas;
  for (const QScreen* screen : QGuiApplication::screens()) areas << screen->availableGeometry();
  const QRect frame = window.frameGeometry();
  const QRect kept = keepOnScreens(frame, areas);
  if (kept.topLeft() != frame.topLeft()) window.move(kept.topLeft());
}

}  // namespace

WindowKeeper::WindowKeeper(QObject* parent) : QObject(parent) {
  if (qApp != nullptr) qApp->installEventFilter(this);
}

WindowKeeper::~WindowKeeper() {
  if (qApp != nullptr) qApp->removeEventFilter(this);
}

bool WindowKeeper::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Show || event->type() == QEvent::Move) {
    auto* w = qobject_cast<QWidget*>(watched);
    const bool ordinaryWindow =
        w != nullptr && w->isWindow() && !(w->windowType() == Qt::Popup || w->windowType() == Qt::ToolTip ||
                                           w->windowType() == Qt::SplashScreen);
    if (ordinaryWindow) {
      // After the event: the frame the window manager gives the window is known by then.
      QTimer::singleShot(0, w, [window = QPointer<QWidget>(w)] {
        if (window) keepTitleBarReachable(*window);
      });
    }
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace zelt
