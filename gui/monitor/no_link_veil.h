#pragma once

#include <QWidget>

namespace zelt {

// A veil over a widget while the controller is not connected: the widget below shows through
// greyed, with "Нет связи" across it, so frozen needles and a still chart are never taken for a
// live engine. It follows its parent's size and lets the mouse through.
class NoLinkVeil : public QWidget {
  Q_OBJECT
 public:
  explicit NoLinkVeil(QWidget* parent);

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace zelt
