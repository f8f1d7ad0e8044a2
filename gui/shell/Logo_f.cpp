/*
 * Draws the splash picture once into a pixmap and shows it in a frameless, rounded, always-on-top
 * dialog centred on the primary screen. Showing the dialog starts a 10 ms fade timer that raises
 * the window opacity step by step. When the opacity reaches its top, the single-shot Timer1
 * starts, and its timeout accepts the dialog, which closes it.
 */
#include "Logo_f.h"

#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>
#include <QScreen>

namespace zelt {
namespace {

// The pixmap starts transparent so that the corners outside the rounded rectangle stay see-through
// over the translucent window background.
QPixmap drawPicture(const QSize& size) {
  QPixmap pixmap(size);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  QLinearGradient background(0, 0, 0, size.height());
  background.setColorAt(0, QColor(24, 40, 72));
  background.setColorAt(1, QColor(6, 12, 24));
  QPainterPath shape;
  shape.addRoundedRect(QRectF(0, 0, size.width(), size.height()), 28, 28);
  p.fillPath(shape, background);
  // A dial arc behind the name.
  const QRectF dial(size.width() / 2.0 - 110, 40, 220, 220);
  p.setPen(QPen(QColor(230, 120, 20), 10, Qt::SolidLine, Qt::RoundCap));
  // Qt takes angles in sixteenths of a degree: the arc starts at 210 degrees and sweeps 240
  // degrees clockwise, as the negative span gives.
  p.drawArc(dial, 210 * 16, -240 * 16);
  p.setPen(QPen(QColor(240, 240, 240), 4, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(dial.center(), dial.center() + QPointF(70, -60));
  QFont title("DejaVu Sans", 34, QFont::Bold);
  p.setFont(title);
  p.setPen(Qt::white);
  p.drawText(QRectF(0, 170, size.width(), 60), Qt::AlignCenter, QStringLiteral("Zelt Tirel"));
  QFont caption("DejaVu Sans", 12);
  p.setFont(caption);
  p.setPen(QColor(200, 210, 230));
  p.drawText(QRectF(0, 230, size.width(), 40), Qt::AlignCenter, QStringLiteral("Менеджер системы зажигания"));
  return pixmap;
}

}  // namespace

TLogo::TLogo(QWidget* parent) : QDialog(parent) {
  setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
  setAttribute(Qt::WA_TranslucentBackground);
  setFixedSize(399, 313);
  m_picture = drawPicture(size());
  // The shaped mask: only the rounded picture takes part in the window.
  QPainterPath shape;
  shape.addRoundedRect(QRectF(0, 0, width(), height()), 28, 28);
  // The mask uses the same rounded rectangle as the picture, so the window's corners are cut away
  // to match it.
  setMask(QRegion(shape.toFillPolygon().toPolygon()));
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect area = screen->geometry();
    // Centred on the whole screen: on 1920 by 1080, x = (1920 - 399) / 2 = 760 and y = (1080 -
    // 313) / 2 = 383.
    move(area.x() + (area.width() - width()) / 2, area.y() + (area.height() - height()) / 2);
  }
  // The window starts invisible so that it does not flash at full opacity before the fade begins.
  setWindowOpacity(0.0);
  Timer1.setInterval(3000);
  Timer1.setSingleShot(true);
  connect(&Timer1, &QTimer::timeout, this, &QDialog::accept);
  m_fade.setInterval(10);
  connect(&m_fade, &QTimer::timeout, this, &TLogo::fadeStep);
}

void TLogo::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  FormActivate();
}

void TLogo::FormActivate() {
  m_opacity = 0;
  m_fade.start();
}

// The opacity rises from 0 in steps of 5 every 10 ms up to 250, then the display time starts.
void TLogo::fadeStep() {
  // Tick k shows (k - 1) * 5, so 250 is reached on the 51st tick, about 0.5 s after showing;
  // 250/255 is the final opacity.
  setWindowOpacity(m_opacity / 255.0);
  update();
  if (m_opacity >= 250) {
    m_fade.stop();
    Timer1.start();
    return;
  }
  m_opacity += 5;
}

void TLogo::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.drawPixmap(0, 0, m_picture);
}

}  // namespace zelt
