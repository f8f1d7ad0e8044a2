#pragma once

#include <QObject>

namespace zelt {

// Keeps every window's title bar on a screen: when a window is shown or moved (the window
// manager puts its frame around it only after it is shown, and a place stored without a
// frame would leave the title bar above the screen), its frame is checked against the
// screens' available areas and moved onto the nearest one when its title bar cannot be taken
// with the mouse. Owned by the main window: a window shown for the first time, with no place
// stored, goes below or beside the main window instead of over its buttons.
class WindowKeeper : public QObject {
  Q_OBJECT
 public:
  explicit WindowKeeper(QObject* parent = nullptr);
  ~WindowKeeper() override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace zelt
