/*
 * Covers its parent with a translucent white layer and centred "no link" texts. An event filter on
 * the parent keeps the geometry matched to the parent's rect on every resize. The veil starts
 * hidden and lets mouse events pass through.
 */
#include "no_link_veil.h"

#include <QEvent>
#include <QPainter>

#include "text/link_state_texts.h"

namespace zelt {

NoLinkVeil::NoLinkVeil(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("NoLinkVeil"));
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setAttribute(Qt::WA_NoSystemBackground);
  // A child widget does not resize with its parent by itself, so the parent's Resize events are
  // watched.
  parent->installEventFilter(this);
  setGeometry(parent->rect());
  hide();
}

bool NoLinkVeil::eventFilter(QObject* watched, QEvent* event) {
  if (watched == parentWidget() && event->type() == QEvent::Resize) {
    setGeometry(parentWidget()->rect());
  }
  return QWidget::eventFilter(watched, event);
}

void NoLinkVeil::paintEvent(QPaintEvent* /*event*/) {
  QPainter p(this);
  p.fillRect(rect(), QColor(255, 255, 255, 170));
  QFont big = font();
  big.setBold(true);
  // The font scales with the smaller side: a 300×200 veil gets 200/12 ≈ 16.7 pt, and 12 pt is the
  // floor.
  big.setPointSizeF(std::max(12.0, std::min(width(), height()) / 12.0));
  p.setFont(big);
  p.setPen(QColor(200, 0, 0));
  const QFontMetrics bigMetrics(big);
  const int bigHeight = bigMetrics.height();
  QRect title = rect();
  // The rect ends half a line below the middle, and the title is bottom-aligned inside it, so the
  // title's centre sits on the middle.
  title.setHeight(rect().height() / 2 + bigHeight / 2);
  p.drawText(title, Qt::AlignHCenter | Qt::AlignBottom, QString::fromUtf8(texts::kNoLink));
  QFont small = font();
  // Example: 16.7 / 2.5 ≈ 6.7, which is raised to the 9 pt floor.
  small.setPointSizeF(std::max(9.0, big.pointSizeF() / 2.5));
  p.setFont(small);
  p.setPen(QColor(80, 80, 80));
  QRect detail = rect();
  detail.setTop(title.bottom() + 4);
  p.drawText(detail, Qt::AlignHCenter | Qt::AlignTop, QString::fromUtf8(texts::kNoLinkDetail));
}

}  // namespace zelt
