/*
 * Draws the analog dial as cached pictures. Scale-shaping properties produce a back and a front
 * layer at k times the widget's size, built from the face plan. Each change of the value redraws
 * only the regions the old and new readout and needle cover into a work picture, then averages k ×
 * k blocks of those regions into the display picture that paintEvent copies to the screen. Setters
 * go through change(), which repaints only when the model's scale or needle revision moves.
 * setPosition() records the scale revisions it causes so that staticRevision() leaves the layers
 * alone for them.
 */
#include "VDevice.h"

#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <cmath>
#include <cstring>
#include <span>
#include <vector>

#include "gauge/gauge_antialias.h"
#include "gauge/gauge_plan.h"

namespace zelt {
namespace {

QPointF toQt(PointD p) {
  return {p.x, p.y};
}

// The program's decimal separator when it is a single plain character.
char systemDecimalSeparator() {
  // Only a one-character ASCII separator is taken; a longer or non-ASCII one falls back to '.',
  // since the model stores a plain char.
  const QString point = QLocale().decimalPoint();
  if (point.size() == 1 && point.at(0).unicode() < 128) return static_cast<char>(point.at(0).unicode());
  return '.';
}

// A text with its top at `top` and its horizontal centre at `centerX`, on an opaque box of the
// face colour, as the dial's texts have always been drawn.
void drawBoxedText(QPainter& p, const QString& text, double centerX, double top, const QColor& color,
                   const QColor& face) {
  if (text.isEmpty()) return;
  const QFontMetricsF fm(p.font());
  // The box is exactly the text's advance, centred: a text 40 wide at centerX 100 spans 80 to 120,
  // and its face-coloured fill hides whatever lies beneath.
  const QRectF box(centerX - fm.horizontalAdvance(text) / 2.0, top, fm.horizontalAdvance(text), fm.height());
  p.fillRect(box, face);
  p.setPen(color);
  // TextDontClip lets glyph ink that overhangs the advance still show beyond the box.
  p.drawText(box, Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip, text);
}

}  // namespace

TA3nalogGauge::TA3nalogGauge(QWidget* parent) : QWidget(parent) {
  setMinimumSize(kGaugeMinimumSize.width, kGaugeMinimumSize.height);
  // The display picture is opaque and covers the whole widget, so Qt need not clear the background
  // first.
  setAttribute(Qt::WA_OpaquePaintEvent);
  m_model.setDecimalSeparator(systemDecimalSeparator());
  m_repaintTimer.setSingleShot(true);
  connect(&m_repaintTimer, &QTimer::timeout, this, [this] { update(); });
  // The widget is sized from the model, then the model takes the size the widget really got, which
  // the minimum size may have raised.
  resize(m_model.size().width, m_model.size().height);
  m_model.resize(width(), height());
}

void TA3nalogGauge::setPosition(float v) {
  const auto scale = m_model.scaleRevision();
  const auto needle = m_model.needleRevision();
  m_model.setPosition(v);
  // A value that moves neither revision (same position, same readout) asks for no repaint at all.
  if (m_model.scaleRevision() == scale && m_model.needleRevision() == needle) return;
  // Scale revisions caused by the value alone are counted here, so staticRevision() stays put and
  // the layers are not rebuilt for them.
  m_positionRevisions += m_model.scaleRevision() - scale;
  scheduleRepaint();
}

void TA3nalogGauge::scheduleRepaint() {
  // With no interval, or before the first paint has started m_sinceRepaint, every change repaints
  // at once.
  if (m_minRepaintMs <= 0 || !m_sinceRepaint.isValid()) {
    update();
    return;
  }
  // With a 40 ms interval and the last paint 15 ms ago, the timer waits 25 ms; changes arriving
  // meanwhile ride on the running timer.
  const qint64 wait = m_minRepaintMs - m_sinceRepaint.elapsed();
  if (wait <= 0) {
    update();
  } else if (!m_repaintTimer.isActive()) {
    m_repaintTimer.start(static_cast<int>(wait));
  }
}

QFont TA3nalogGauge::scaledFont(int k, const TextFont& text) const {
  QFont f = font();
  const double dpi = logicalDpiY() > 0 ? logicalDpiY() : 96.0;
  double points = f.pointSizeF();
  // A font set in pixels reports no point size (pointSizeF is not positive), so its pixel size is
  // turned back into points at the screen's DPI.
  if (points <= 0) points = f.pixelSize() * 72.0 / dpi;
  // Point sizes in the dial's rules; the pictures are plain pixel images, so convert here.
  const double px = (k * points + text.increase) * dpi / 72.0 * text.scale;
  // At 8 pt, k = 2, no increase, scale 1 and 96 DPI: 16 × 96 / 72 = 21.33, so 21 px; never below 1
  // px.
  f.setPixelSize(std::max(1, static_cast<int>(std::lround(px))));
  if (text.bold) f.setBold(true);
  return f;
}

TextExtent TA3nalogGauge::measureText(const std::string& text, const TextFont& font) const {
  const QFontMetricsF fm(scaledFont(m_model.drawingFactor(), font));
  const QString s = QString::fromStdString(text);
  // The readout is set glyph by glyph, the other texts whole: the wider of the two.
  double glyphs = 0;
  // The glyph-by-glyph sum has no kerning and may be wider than the whole string, so the larger is
  // reported to keep the layout from cutting the readout.
  for (const QChar c : s) glyphs += fm.horizontalAdvance(c);
  return {std::max(glyphs, fm.horizontalAdvance(s)), fm.height()};
}

GaugeFacePlan TA3nalogGauge::facePlan() const {
  return planFace(m_model,
                  [this](const std::string& text, const TextFont& font) { return measureText(text, font); });
}

void TA3nalogGauge::buildLayers() {
  const GaugeFacePlan plan = facePlan();
  const int k = plan.k;
  const QSize size(static_cast<int>(plan.width), static_cast<int>(plan.height));
  const QColor face = toQColor(plan.background);

  m_back = QImage(size, QImage::Format_RGB32);
  m_back.fill(face);
  {
    QPainter p(&m_back);
    // The bottom and right strips are filled after the top and left, so the top-right and
    // bottom-left corners take the highlight colour.
    if (plan.frame.kind == FrameKind::Bevel) {
      // Shadow along the top and left edges, highlight along the bottom and right.
      const double w = plan.frame.penWidth;
      p.fillRect(QRectF(0, 0, plan.width, w), toQColor(plan.frame.topLeftColor));
      p.fillRect(QRectF(0, 0, w, plan.height), toQColor(plan.frame.topLeftColor));
      p.fillRect(QRectF(0, plan.height - w, plan.width, w), toQColor(plan.frame.bottomRightColor));
      p.fillRect(QRectF(plan.width - w, 0, w, plan.height), toQColor(plan.frame.bottomRightColor));
    } else if (plan.frame.kind == FrameKind::Rectangle) {
      QPen pen(toQColor(plan.frame.topLeftColor), plan.frame.penWidth);
      pen.setJoinStyle(Qt::MiterJoin);
      p.setPen(pen);
      // The rectangle is inset by half the pen so the whole stroke lies inside the image: a 4 px
      // pen draws its path 2 px in from each edge.
      const double h = plan.frame.penWidth / 2.0;
      p.drawRect(QRectF(h, h, plan.width - 2 * h, plan.height - 2 * h));
    }
    if (plan.marginRect) {
      // A pen k wide becomes one display pixel after the k × k reduction.
      QPen pen(toQColor(plan.marginColor), k);
      pen.setJoinStyle(Qt::MiterJoin);
      p.setPen(pen);
      p.setBrush(Qt::NoBrush);
      const RectD& r = *plan.marginRect;
      p.drawRect(QRectF(r.left, r.top, r.right - r.left, r.bottom - r.top));
    }
    if (plan.caption) {
      const CaptionPlan& c = *plan.caption;
      p.setFont(scaledFont(k, TextFont{c.captionFontIncrease, false, c.captionFontScale}));
      drawBoxedText(p, QString::fromStdString(c.caption.text), c.caption.centerX, c.caption.top,
                    toQColor(c.captionColor), face);
      drawBoxedText(p, QString::fromStdString(c.captionD.text), c.captionD.centerX, c.captionD.top,
                    toQColor(c.captionColor), face);
    }
  }

  m_front = QImage(size, QImage::Format_ARGB32_Premultiplied);
  m_front.fill(Qt::transparent);
  {
    QPainter p(&m_front);
    const GaugeGeometry& g = plan.geometry;
    const QRectF arcRect(g.pivot.x - g.radius, g.pivot.y - g.radius, 2 * g.radius, 2 * g.radius);
    for (const ZoneArc& zone : plan.zones) {
      QPen pen(toQColor(zone.color), plan.zonePenWidth);
      pen.setCapStyle(Qt::FlatCap);
      p.setPen(pen);
      // θ grows clockwise on the screen; Qt's arcs count counter-clockwise from east.
      const double start = eastCounterClockwise(zone.fromAngle);
      // Qt counts in sixteenths of a degree and a negative span runs clockwise: a zone from 30 to
      // 90 becomes a span of −960.
      const double span = -(zone.toAngle - zone.fromAngle);
      p.drawArc(arcRect, static_cast<int>(std::lround(start * 16)), static_cast<int>(std::lround(span * 16)));
    }
    QPen tickPen(toQColor(plan.ticksColor), plan.tickPenWidth);
    tickPen.setCapStyle(Qt::FlatCap);
    p.setPen(tickPen);
    for (const LineSegment& s : plan.subTicks) p.drawLine(toQt(s.from), toQt(s.to));
    // Main ticks are drawn after the sub-ticks so they lie on top where they meet.
    for (const LineSegment& s : plan.mainTicks) p.drawLine(toQt(s.from), toQt(s.to));
    p.setBrush(toQColor(plan.circleColor));
    // Circles keep the tick pen as outline, with the circle colour as fill.
    for (const Circle& c : plan.circles) p.drawEllipse(toQt(c.center), c.radius, c.radius);
    p.setFont(scaledFont(k, TextFont{0, false, plan.labelFontScale}));
    for (const TickLabel& label : plan.labels) {
      drawBoxedText(p, QString::fromStdString(label.text), label.centerX, label.top,
                    toQColor(plan.valueColor), face);
    }
  }
  // The readout font is worked out anew below, so glyph images rendered with the old one are
  // dropped.
  m_glyphs.clear();
  m_readout.shown = plan.caption.has_value();
  if (plan.caption) {
    m_readout.centerX = plan.caption->readoutCenterX;
    m_readout.bottom = plan.caption->readoutBottom;
    m_readout.fontIncrease = plan.caption->readoutFontIncrease;
    m_readout.font = scaledFont(k, TextFont{m_readout.fontIncrease, true, plan.caption->readoutFontScale});
  }
  ++m_cacheBuilds;
  m_layersValid = true;
  m_layersRevision = staticRevision();
  // These keys let compose() tell whether the layers still match the model.
  m_layersFace = m_model.faceColor();
}

void TA3nalogGauge::compose() {
  // A rebuild happens when no layers exist yet, when a scale-shaping property moved, or when the
  // face colour changed; the rebuild forces a whole redraw.
  if (!m_layersValid || m_layersRevision != staticRevision() || m_layersFace != m_model.faceColor()) {
    buildLayers();
    m_layersChanged = true;
  }
  const int k = m_model.drawingFactor();
  const QSize displaySize = m_back.size() / k;
  // A new size of the work or display picture also needs the whole picture, since the old pixels
  // no longer fit.
  const bool whole = m_layersChanged || m_work.size() != m_back.size() || m_display.size() != displaySize;
  if (m_work.size() != m_back.size()) m_work = QImage(m_back.size(), QImage::Format_RGB32);

  // Where the readout and the needle go now.
  QRect readoutBox;
  const QString readout = QString::fromStdString(m_model.readoutText());
  if (m_readout.shown && !readout.isEmpty()) {
    const QFontMetricsF fm(m_readout.font);
    double w = 0;
    for (const QChar c : readout) w += fm.horizontalAdvance(c);
    // The width sums single glyphs as drawReadout() sets them; the box's bottom sits at the
    // readout's baseline line, and toAlignedRect rounds outward.
    readoutBox =
        QRectF(m_readout.centerX - w / 2, m_readout.bottom - fm.height(), w, fm.height()).toAlignedRect();
  }
  const NeedlePlan needle = planNeedle(m_model);
  const QLineF line(needle.line.from.x, needle.line.from.y, needle.line.to.x, needle.line.to.y);
  // The reach covers half the pen and the hub's radius, so every box around the needle also holds
  // its round cap and centre.
  const double reach = needle.penWidth / 2 + (needle.center ? needle.center->radius : 0);
  const QRegion needleBoxes = needleArea(line, reach);

  // Only the places that change are drawn again: the old and new readout and needle, widened
  // for anti-aliased text edges and set on whole k × k blocks.
  QRegion areas;
  if (whole) {
    areas = m_work.rect();
  } else {
    // Two blocks of padding catch anti-aliased edges beyond the boxes.
    const int pad = 2 * k;
    const QRect bounds(QPoint(0, 0), displaySize * k);
    const QRegion changed = QRegion(readoutBox) | QRegion(m_readoutBox) | needleBoxes | m_needleArea;
    for (const QRect& r : changed) {
      QRect a = r.adjusted(-pad, -pad, pad, pad);
      // Snapping to whole blocks makes each area reduce to whole display pixels: with k = 3, left
      // 10 becomes 9 and right 21 becomes 23.
      a.setLeft(a.left() / k * k);
      a.setTop(a.top() / k * k);
      a.setRight((a.right() / k + 1) * k - 1);
      a.setBottom((a.bottom() / k + 1) * k - 1);
      // Bounds are the display size times k, so rows and columns left over when the work size is
      // not a multiple of k are never reduced.
      a &= bounds;
      areas |= a;  // edges on block boundaries stay there in the union
    }
  }
  // These are kept so the next compose() also redraws where the readout and needle were, wiping
  // their old image.
  m_readoutBox = readoutBox;
  m_needleArea = needleBoxes;
  m_layersChanged = false;
  if (!areas.isEmpty()) draw(areas, readout, readoutBox, needle, line);
}

void TA3nalogGauge::drawReadout(QPainter& p, const QString& text, QPoint topLeft) {
  const QFontMetricsF fm(m_readout.font);
  double x = topLeft.x();
  for (const QChar c : text) {
    auto it = m_glyphs.find(c);
    if (it == m_glyphs.end()) {
      Glyph g;
      g.advance = fm.horizontalAdvance(c);
      // A quarter of the font's height on each side keeps ink outside the advance, such as italic
      // overhang, inside the glyph image.
      g.pad = static_cast<int>(std::ceil(fm.height() / 4));
      g.image = QImage(static_cast<int>(std::ceil(g.advance)) + 2 * g.pad,
                       static_cast<int>(std::ceil(fm.height())), QImage::Format_ARGB32_Premultiplied);
      g.image.fill(Qt::transparent);
      QPainter gp(&g.image);
      gp.setFont(m_readout.font);
      gp.setPen(toQColor(m_model.arrowColor()));
      gp.drawText(QPointF(g.pad, fm.ascent()), QString(c));
      it = m_glyphs.insert(c, g);
    }
    // x runs in fractions and is rounded per glyph, so rounding errors do not add up along the
    // text.
    p.drawImage(QPoint(static_cast<int>(std::lround(x)) - it->pad, topLeft.y()), it->image);
    x += it->advance;
  }
}

QRegion TA3nalogGauge::needleArea(const QLineF& line, double reach) {
  constexpr int kPieces = 8;
  QRegion region;
  for (int i = 0; i < kPieces; ++i) {
    // Eight pieces of a 80 px needle give boxes 10 px long, each widened by the reach, so a
    // slanted needle claims a staircase, not its whole bounding square.
    const QPointF a = line.pointAt(static_cast<double>(i) / kPieces);
    const QPointF b = line.pointAt(static_cast<double>(i + 1) / kPieces);
    region |= QRectF(a, b).normalized().adjusted(-reach, -reach, reach, reach).toAlignedRect();
  }
  return region;
}

void TA3nalogGauge::draw(const QRegion& areas, const QString& readout, const QRect& readoutBox,
                         const NeedlePlan& needle, const QLineF& line) {
  for (const QRect& area : areas) {
    for (int y = area.top(); y <= area.bottom(); ++y) {
      // Both pictures are 32-bit, so each row of the area is copied as width × 4 bytes, restoring
      // the back layer before drawing over it.
      std::memcpy(m_work.scanLine(y) + area.left() * 4, m_back.constScanLine(y) + area.left() * 4,
                  static_cast<std::size_t>(area.width()) * 4);
    }
  }
  {
    QPainter p(&m_work);
    // Clipping keeps the anti-aliased needle and readout from being drawn a second time over
    // pixels outside the areas, which were not restored.
    p.setClipRegion(areas);
    // The box stays null when the readout is hidden or empty.
    if (!readoutBox.isNull()) {
      // The readout lies between the captions and the zones in the drawing order.
      p.fillRect(readoutBox, toQColor(m_model.faceColor()));
      drawReadout(p, readout, readoutBox.topLeft());
    }
    for (const QRect& area : areas) p.drawImage(area.topLeft(), m_front, area);
    QPen pen(toQColor(needle.color), needle.penWidth);
    pen.setCapStyle(Qt::RoundCap);
    p.setPen(pen);
    p.drawLine(line);
    if (needle.center) {
      p.setPen(toQColor(needle.centerColor));
      p.setBrush(toQColor(needle.centerColor));
      p.drawEllipse(QPointF(needle.center->center.x, needle.center->center.y), needle.center->radius,
                    needle.center->radius);
    }
  }
  for (const QRect& area : areas) reduce(area);
}

void TA3nalogGauge::reduce(const QRect& area) {
  const int k = m_model.drawingFactor();
  const QSize displaySize = m_work.size() / k;
  // The display is reallocated only when the size or format differs, so unchanged pixels outside
  // the areas survive.
  if (m_display.size() != displaySize || m_display.format() != QImage::Format_RGB32) {
    m_display = QImage(displaySize, QImage::Format_RGB32);
  }
  // The area as a tightly packed picture of its own, reduced, and put back in its place.
  const int w = area.width();
  const int h = area.height();
  std::vector<std::uint32_t> work(static_cast<std::size_t>(w) * h);
  for (int y = 0; y < h; ++y) {
    std::memcpy(work.data() + static_cast<std::size_t>(y) * w,
                m_work.constScanLine(area.top() + y) + area.left() * 4, static_cast<std::size_t>(w) * 4);
  }
  // Areas are whole blocks except in a whole redraw, where the remainder beyond the last full
  // block is dropped.
  const int ow = w / k;
  const int oh = h / k;
  std::vector<std::uint32_t> shown(static_cast<std::size_t>(ow) * oh);
  // When averageDown() returns false, the display keeps its old pixels for this area.
  if (!averageDown(work, w, h, k, shown)) return;
  for (int y = 0; y < oh; ++y) {
    std::memcpy(m_display.scanLine(area.top() / k + y) + (area.left() / k) * 4,
                shown.data() + static_cast<std::size_t>(y) * ow, static_cast<std::size_t>(ow) * 4);
  }
}

const QImage& TA3nalogGauge::picture() {
  // A hidden widget gets its resize event only when shown; its size is already the new one.
  if (m_model.size() != GaugeSize{width(), height()}) m_model.resize(width(), height());
  // The picture is recomposed only when a revision moved since the last one; otherwise the cached
  // display is returned.
  if (!m_pictureValid || m_pictureScale != m_model.scaleRevision() ||
      m_pictureNeedle != m_model.needleRevision()) {
    compose();
    m_pictureValid = true;
    m_pictureScale = m_model.scaleRevision();
    m_pictureNeedle = m_model.needleRevision();
  }
  return m_display;
}

void TA3nalogGauge::paintEvent(QPaintEvent*) {
  const QImage& image = picture();
  QPainter p(this);
  p.drawImage(0, 0, image);
  // scheduleRepaint() measures its interval from this moment.
  m_sinceRepaint.restart();
}

void TA3nalogGauge::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // change() repaints only if the new size moved one of the model's revisions.
  change([&] { m_model.resize(width(), height()); });
}

void TA3nalogGauge::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::FontChange) change([&] { m_model.fontChanged(); });
}

void TA3nalogGauge::mousePressEvent(QMouseEvent* event) {
  // The event's fractional position is rounded to a whole point for the signal.
  Q_EMIT mouseDown(event->button(), event->modifiers(), event->position().toPoint());
}

void TA3nalogGauge::mouseMoveEvent(QMouseEvent* event) {
  Q_EMIT mouseMove(event->buttons(), event->modifiers(), event->position().toPoint());
}

void TA3nalogGauge::mouseReleaseEvent(QMouseEvent* event) {
  Q_EMIT mouseUp(event->button(), event->modifiers(), event->position().toPoint());
}

}  // namespace zelt
