/*
 * Provides the live windows' helpers: a bold font with a list of fallback families, a label text
 * colour set through the palette, and a 14×14 lamp. The lamp paints a red or white circle and
 * repaints only when its state changes.
 */
#include "online_widgets.h"

#include <QPainter>

namespace zelt {

QFont liveWindowFont() {
  QFont font(QStringLiteral("Tahoma"), 8, QFont::Bold);
  // Families are tried in list order when Tahoma is not installed.
  font.setFamilies({QStringLiteral("Tahoma"), QStringLiteral("DejaVu Sans Condensed"),
                    QStringLiteral("Liberation Sans"), QStringLiteral("Arial")});
  return font;
}

void setTextColor(QWidget* widget, const QColor& color) {
  QPalette palette = widget->palette();
  palette.setColor(QPalette::WindowText, color);
  widget->setPalette(palette);
}

TLamp::TLamp(QWidget* parent) : QWidget(parent) {
  setFixedSize(14, 14);
}

void TLamp::setLit(bool lit) {
  if (lit == m_lit) return;  // a record a millisecond must not repaint lamps that stay as they are
  m_lit = lit;
  update();
}

QColor TLamp::color() const {
  return m_lit ? QColor(Qt::red) : QColor(Qt::white);
}

void TLamp::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(Qt::gray, 1));
  p.setBrush(color());
  // Inset by 1 px so the 1 px grey outline is not clipped at the widget's edge.
  p.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
}

}  // namespace zelt
