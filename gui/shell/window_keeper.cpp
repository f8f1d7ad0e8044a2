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

// A window the program never placed (no stored place) would go wherever the window manager
// puts it, often over the main window's buttons: it goes below or beside the main window. The
// frame's borders are not known before the window is on the screen; the main window's are
// taken for them.
void placeBesideMain(QWidget& window, const QWidget& main) {
  const QScreen* screen = main.screen();
  if (screen == nullptr) return;
  const QRect mainFrame = main.frameGeometry();
  const QRect mainInner = main.geometry();
  const QSize borders(mainFrame.width() - mainInner.width(), mainFrame.height() - mainInner.height());
  window.move(firstPlace(mainFrame, window.size() + borders, screen->availableGeometry()));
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
    // Before the window is put on the screen, so it does not jump; only plain windows (dialogs
    // centre themselves on their owner, tool windows sit by theirs).
    auto* main = qobject_cast<QWidget*>(parent());
    if (event->type() == QEvent::Show && w != nullptr && main != nullptr && w != main && w->isWindow() &&
        w->windowType() == Qt::Window && !w->testAttribute(Qt::WA_Moved) && main->isVisible()) {
      placeBesideMain(*w, *main);
    }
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
