#pragma once

#include <QLabel>

namespace zelt {

// "Нет связи" in a window that works with the controller (the map window, the parameters
// window), shown while the controller is not connected: what is on view is not what the
// controller holds now, and reads and writes wait for the link.
class NoLinkMark : public QLabel {
  Q_OBJECT
 public:
  explicit NoLinkMark(QWidget* parent);
  // Shown while `connected` is false.
  void follow(bool connected) { setVisible(!connected); }
};

}  // namespace zelt
