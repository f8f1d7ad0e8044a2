/*
 * Paints one characteristic of a shared CellGrid as a heat map. Each paint first runs scale() over
 * the visited cells, then colours every cell through figureOf and Scale::colour, and draws grid
 * lines, the hover frame, rotated labels, axis titles and a legend bar. setGrid, setCharacteristic
 * and setFigure store their value and request a repaint. With mouse tracking on, each move maps
 * the point to a CellIndex through cellAt. A change of cell repaints and emits cellHovered, and a
 * left click emits cellClicked.
 */
#include "analysis_grid_view.h"

#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "analysis/grid_report.h"
#include "analysis_captions.h"

namespace zelt {
namespace {

constexpr int kTitleBand = 18;  // the axis titles
// The left margin holds the load-curve numbers plus the rotated title band; the bottom margin
// holds the upright rpm labels plus the horizontal title band.
constexpr int kLeftMargin = 34 + kTitleBand;
constexpr int kBottomMargin = 44 + kTitleBand;
constexpr int kTopMargin = 6;
constexpr int kLegendWidth = 14;
constexpr int kRightMargin = 96;  // the colour legend and its labels

// From pale yellow (little) to dark red (most).
QColor heatColour(double t) {
  // Two straight segments: t 0..0.5 runs from lo to mid and 0.5..1 from mid to hi. For example, t
  // 0.25 lies halfway between lo and mid.
  t = std::clamp(t, 0.0, 1.0);
  const QColor lo(255, 245, 190);
  const QColor mid(245, 140, 40);
  const QColor hi(150, 20, 20);
  auto mix = [](const QColor& a, const QColor& b, double f) {
    return QColor::fromRgbF(a.redF() + (b.redF() - a.redF()) * f, a.greenF() + (b.greenF() - a.greenF()) * f,
                            a.blueF() + (b.blueF() - a.blueF()) * f);
  };
  return t < 0.5 ? mix(lo, mid, t * 2) : mix(mid, hi, (t - 0.5) * 2);
}

// Blue below the map, white on it, red above it.
QColor divergingColour(double t) {
  // t is clamped to -1..1. -1 gives RGB (0.2, 0.45, 1), 0 gives white and 1 gives (1, 0.3, 0.2).
  t = std::clamp(t, -1.0, 1.0);
  if (t < 0) return QColor::fromRgbF(1 + t * 0.8, 1 + t * 0.55, 1.0);
  return QColor::fromRgbF(1.0, 1 - t * 0.7, 1 - t * 0.8);
}

}  // namespace

CellGridView::CellGridView(QWidget* parent) : QWidget(parent) {
  // Tracking delivers moves without a pressed button, which hovering needs.
  setMouseTracking(true);
  setMinimumSize(420, 260);
}

void CellGridView::setGrid(std::shared_ptr<const CellGrid> grid) {
  m_grid = std::move(grid);
  update();
}

void CellGridView::setCharacteristic(int characteristic) {
  m_characteristic = characteristic;
  // The mouse stays where it was: it is over the new grid's cell at that place, if any.
  m_hover = m_mouse ? cellAt(*m_mouse) : std::nullopt;
  update();
}

void CellGridView::setFigure(CellFigure figure) {
  m_figure = figure;
  update();
}

int CellGridView::points() const {
  return static_cast<int>(cellGridPoints(m_characteristic).size());
}
int CellGridView::curves() const {
  return cellGridCurves(m_characteristic);
}

QRect CellGridView::cellsRect() const {
  return rect().adjusted(kLeftMargin, kTopMargin, -kRightMargin, -kBottomMargin);
}

std::optional<CellIndex> CellGridView::cellAt(const QPoint& pos) const {
  const QRect area = cellsRect();
  if (points() == 0 || curves() == 0 || !area.contains(pos)) return std::nullopt;
  // Integer division gives the column. For example, a 400-px-wide area with 20 points and x 30 px
  // in gives 30·20/400 = 1. The clamps keep edge pixels within range.
  const int column = (pos.x() - area.left()) * points() / area.width();
  const int row = (pos.y() - area.top()) * curves() / area.height();
  // Rows count from the top, so with 16 curves row 0 is load curve 16 and row 15 is curve 1.
  return CellIndex{m_characteristic, curves() - std::clamp(row, 0, curves() - 1),
                   std::clamp(column, 0, points() - 1)};
}

QPoint CellGridView::cellCentre(const CellIndex& cell) const {
  const QRect area = cellsRect();
  if (points() == 0 || curves() == 0) return {};
  const double w = static_cast<double>(area.width()) / points();
  const double h = static_cast<double>(area.height()) / curves();
  // The inverse of cellAt's row mapping.
  const int row = curves() - cell.loadCurve;
  return {area.left() + static_cast<int>((cell.point + 0.5) * w),
          area.top() + static_cast<int>((row + 0.5) * h)};
}

double CellGridView::figureOf(const CellStats& s) const {
  switch (m_figure) {
    case CellFigure::Seconds: return s.seconds;
    case CellFigure::Records: return static_cast<double>(s.records);
    case CellFigure::MeanAdvance: return s.meanAdvance();
    case CellFigure::AdvanceSpread: return s.advanceSpread();
    // A cell with no map value shows a deviation of 0.
    case CellFigure::Deviation: return s.hasMapValue() ? s.meanDeviation() : 0.0;
    case CellFigure::AdvanceLimited: return s.advanceLimitedShare();
  }
  return 0;
}

void CellGridView::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), palette().window());
  const QRect area = cellsRect();
  const int nx = points();
  const int ny = curves();
  // With no points or curves, only the background is painted.
  if (nx == 0 || ny == 0) return;
  const double w = static_cast<double>(area.width()) / nx;
  const double h = static_cast<double>(area.height()) / ny;

  const Scale sc = scale();

  QFont small = font();
  // The label font is two points smaller than the widget's, but never below 6.
  small.setPointSizeF(std::max(6.0, small.pointSizeF() - 2));
  p.setFont(small);
  for (int lc = 1; lc <= ny; ++lc) {
    const int row = ny - lc;
    for (int pt = 0; pt < nx; ++pt) {
      const QRectF r(area.left() + pt * w, area.top() + row * h, w, h);
      // Without a grid, every cell is drawn as never visited.
      const CellStats* s = m_grid ? &m_grid->at(m_characteristic, lc, pt) : nullptr;
      if (s == nullptr || !s->visited()) {
        p.fillRect(r, Qt::white);
        p.setPen(QColor(225, 225, 225));
        p.drawLine(r.topLeft() + QPointF(2, 2), r.bottomRight() - QPointF(2, 2));
        continue;
      }
      p.fillRect(r, sc.colour(figureOf(*s)));
    }
  }
  p.setPen(QColor(190, 190, 190));
  for (int i = 0; i <= nx; ++i)
    p.drawLine(QPointF(area.left() + i * w, area.top()), QPointF(area.left() + i * w, area.bottom()));
  for (int i = 0; i <= ny; ++i)
    p.drawLine(QPointF(area.left(), area.top() + i * h), QPointF(area.right(), area.top() + i * h));
  // A hover left over from another characteristic is not framed.
  if (m_hover && m_hover->characteristic == m_characteristic) {
    p.setPen(QPen(Qt::black, 2));
    const int row = ny - m_hover->loadCurve;
    p.drawRect(QRectF(area.left() + m_hover->point * w, area.top() + row * h, w, h));
  }
  // Load curve numbers on the left, rpm points turned upright below.
  p.setPen(palette().color(QPalette::WindowText));
  for (int lc = 1; lc <= ny; ++lc) {
    const int row = ny - lc;
    p.drawText(QRectF(0, area.top() + row * h, kLeftMargin - 4, h), Qt::AlignRight | Qt::AlignVCenter,
               QString::number(lc));
  }
  const auto grid = cellGridPoints(m_characteristic);
  for (int pt = 0; pt < nx; ++pt) {
    p.save();
    p.translate(area.left() + (pt + 0.5) * w, area.bottom() + 4);
    p.rotate(-90);
    // After the -90° turn, negative x runs down the page. The rectangle spans the label band below
    // the grid, and right alignment puts each number's end next to the grid.
    p.drawText(QRectF(-(kBottomMargin - kTitleBand) + 6, -w / 2, kBottomMargin - kTitleBand - 6, w),
               Qt::AlignRight | Qt::AlignVCenter,
               QString::number(grid[static_cast<std::size_t>(pt)], 'f', 0));
    p.restore();
  }
  // The axis titles: across under the rpm labels, up beside the load curve numbers.
  const QStringList titles = axisTitles();
  p.setFont(font());
  p.drawText(QRectF(area.left(), height() - kTitleBand, area.width(), kTitleBand), Qt::AlignCenter,
             titles[0]);
  p.save();
  // After moving to the grid's bottom-left and turning, the rectangle's width runs up the grid's
  // height, and its y range 0..kTitleBand is the leftmost band.
  p.translate(0, area.bottom());
  p.rotate(-90);
  p.drawText(QRectF(0, 0, area.height(), kTitleBand), Qt::AlignCenter, titles[1]);
  p.restore();
  p.setFont(small);
  paintLegend(p, area, sc);
}

QStringList CellGridView::axisTitles() const {
  return {QString::fromUtf8(analysis_text::kRpmAxis), QString::fromUtf8(analysis_text::kGridLoadAxis)};
}

CellGridView::Scale CellGridView::scale() const {
  // The scale runs over the visited cells of this characteristic.
  Scale s;
  s.diverging = m_figure == CellFigure::Deviation;
  if (m_grid) {
    for (int lc = 1; lc <= curves(); ++lc)
      for (int pt = 0; pt < points(); ++pt) {
        const auto& cell = m_grid->at(m_characteristic, lc, pt);
        if (!cell.visited()) continue;
        const double v = figureOf(cell);
        // lo and hi start from the first visited value, not from 0.
        s.lo = s.any ? std::min(s.lo, v) : v;
        s.hi = s.any ? std::max(s.hi, v) : v;
        s.any = true;
      }
  }
  // Every figure except MeanAdvance is scaled from 0; MeanAdvance starts at its smallest visited
  // value. For example, advances of 10..30 give base 10.
  s.base = m_figure != CellFigure::MeanAdvance ? 0.0 : s.lo;
  // extent is the larger absolute end. For example, deviations of -2 and 5 give extent 5, so -2
  // maps to -0.4.
  s.extent = std::max(std::abs(s.lo), std::abs(s.hi));
  return s;
}

QColor CellGridView::Scale::colour(double v) const {
  if (diverging) return extent > 0 ? divergingColour(v / extent) : QColor(Qt::white);
  // base..hi maps to 0.12..1, so even the smallest visited value is not the palest colour. For
  // example, base 0, hi 10 and v 5 give 0.56. When hi is not above base, every cell gets the
  // middle colour.
  return hi > base ? heatColour(0.12 + 0.88 * (v - base) / (hi - base)) : heatColour(0.5);
}

QStringList CellGridView::legendLabels() const {
  const Scale s = scale();
  if (!s.any) return {};
  // Records show 0 decimals, AdvanceLimited 2 and all other figures 1.
  const int decimals = m_figure == CellFigure::Records ? 0 : m_figure == CellFigure::AdvanceLimited ? 2 : 1;
  const auto text = [&](double v) { return QString::fromStdString(analysisNumber(v, decimals)); };
  // Labels run top to bottom: +extent, 0 and -extent on the diverging scale; hi and base
  // otherwise.
  if (s.diverging) return {text(s.extent), text(0), text(-s.extent)};
  return {text(s.hi), text(s.base)};
}

// A colour bar beside the grid, its ends (and its middle on the below/above scale) labelled, and
// the mark of the cells never visited under it.
void CellGridView::paintLegend(QPainter& p, const QRect& area, const Scale& s) const {
  const QStringList labels = legendLabels();
  // The bar is at least 40 px high and otherwise 40 px shorter than the grid, leaving room for the
  // never-visited sample below it.
  const QRect bar(area.right() + 12, area.top(), kLegendWidth, std::max(40, area.height() - 40));
  if (!labels.isEmpty()) {
    for (int y = 0; y < bar.height(); ++y) {
      // The max with 1 keeps a 1-px bar from dividing by zero.
      const double f = 1.0 - static_cast<double>(y) / std::max(1, bar.height() - 1);  // 1 at the top
      // f maps to -extent..+extent on the diverging scale and to base..hi otherwise, so each row
      // takes the colour its value would give a cell.
      const double v = s.diverging ? s.extent * (2 * f - 1) : s.base + (s.hi - s.base) * f;
      p.setPen(s.colour(v));
      p.drawLine(bar.left(), bar.top() + y, bar.right(), bar.top() + y);
    }
    p.setPen(QColor(150, 150, 150));
    p.drawRect(bar);
    p.setPen(palette().color(QPalette::WindowText));
    const int textLeft = bar.right() + 4;
    const int textWidth = width() - textLeft;
    for (int i = 0; i < labels.size(); ++i) {
      // Labels are spread evenly over the bar. For example, three labels on a 201-px bar sit at 0,
      // 100 and 200.
      const int y = bar.top() + i * (bar.height() - 1) / std::max<qsizetype>(1, labels.size() - 1);
      p.drawText(QRect(textLeft, y - 8, textWidth, 16), Qt::AlignLeft | Qt::AlignVCenter, labels[i]);
    }
  }
  // The never-visited sample is drawn 10 px under the bar, even when there are no labels.
  const QRect empty(bar.left(), bar.bottom() + 10, kLegendWidth, 14);
  p.fillRect(empty, Qt::white);
  p.setPen(QColor(190, 190, 190));
  p.drawRect(empty);
  p.setPen(QColor(225, 225, 225));
  p.drawLine(empty.topLeft() + QPoint(2, 2), empty.bottomRight() - QPoint(2, 2));
  p.setPen(palette().color(QPalette::WindowText));
  p.drawText(QRect(empty.right() + 4, empty.top() - 2, width() - empty.right() - 4, 18),
             Qt::AlignLeft | Qt::AlignVCenter, QString::fromUtf8(analysis_text::kGridNotVisited));
}

void CellGridView::mouseMoveEvent(QMouseEvent* event) {
  m_mouse = event->position().toPoint();
  const auto cell = cellAt(*m_mouse);
  // Only a change of cell repaints. Moving off the cells clears the hover without emitting any
  // signal.
  if (cell != m_hover) {
    m_hover = cell;
    update();
    if (cell) emit cellHovered(*cell);
  }
}

void CellGridView::leaveEvent(QEvent* event) {
  QWidget::leaveEvent(event);
  // Forgetting the mouse point keeps setCharacteristic from hovering a cell at a stale position.
  m_mouse.reset();
  if (m_hover) {
    m_hover.reset();
    update();
  }
}

void CellGridView::mousePressEvent(QMouseEvent* event) {
  // Only left clicks count, and clicks outside the cells are ignored.
  if (event->button() != Qt::LeftButton) return;
  if (const auto cell = cellAt(event->position().toPoint())) emit cellClicked(*cell);
}

}  // namespace zelt
