#include "analysis_grid_view.h"

#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace zelt {
namespace {

constexpr int kLeftMargin = 34;
constexpr int kBottomMargin = 44;
constexpr int kTopMargin = 6;
constexpr int kRightMargin = 6;

// From pale yellow (little) to dark red (most).
QColor heatColour(double t) {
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
  t = std::clamp(t, -1.0, 1.0);
  if (t < 0) return QColor::fromRgbF(1 + t * 0.8, 1 + t * 0.55, 1.0);
  return QColor::fromRgbF(1.0, 1 - t * 0.7, 1 - t * 0.8);
}

}  // namespace

CellGridView::CellGridView(QWidget* parent) : QWidget(parent) {
  setMouseTracking(true);
  setMinimumSize(420, 260);
}

void CellGridView::setGrid(std::shared_ptr<const CellGrid> grid) {
  m_grid = std::move(grid);
  update();
}

void CellGridView::setCharacteristic(int characteristic) {
  m_characteristic = characteristic;
  m_hover.reset();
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
  const int column = (pos.x() - area.left()) * points() / area.width();
  const int row = (pos.y() - area.top()) * curves() / area.height();
  return CellIndex{m_characteristic, curves() - std::clamp(row, 0, curves() - 1),
                   std::clamp(column, 0, points() - 1)};
}

QPoint CellGridView::cellCentre(const CellIndex& cell) const {
  const QRect area = cellsRect();
  if (points() == 0 || curves() == 0) return {};
  const double w = static_cast<double>(area.width()) / points();
  const double h = static_cast<double>(area.height()) / curves();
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
  if (nx == 0 || ny == 0) return;
  const double w = static_cast<double>(area.width()) / nx;
  const double h = static_cast<double>(area.height()) / ny;

  // The scale runs over the visited cells of this characteristic.
  double lo = 0;
  double hi = 0;
  bool any = false;
  if (m_grid) {
    for (int lc = 1; lc <= ny; ++lc)
      for (int pt = 0; pt < nx; ++pt) {
        const auto& s = m_grid->at(m_characteristic, lc, pt);
        if (!s.visited()) continue;
        const double v = figureOf(s);
        lo = any ? std::min(lo, v) : v;
        hi = any ? std::max(hi, v) : v;
        any = true;
      }
  }
  const bool diverging = m_figure == CellFigure::Deviation;
  const bool fromZero = m_figure != CellFigure::MeanAdvance;
  const double extent = std::max(std::abs(lo), std::abs(hi));

  QFont small = font();
  small.setPointSizeF(std::max(6.0, small.pointSizeF() - 2));
  p.setFont(small);
  for (int lc = 1; lc <= ny; ++lc) {
    const int row = ny - lc;
    for (int pt = 0; pt < nx; ++pt) {
      const QRectF r(area.left() + pt * w, area.top() + row * h, w, h);
      const CellStats* s = m_grid ? &m_grid->at(m_characteristic, lc, pt) : nullptr;
      if (s == nullptr || !s->visited()) {
        p.fillRect(r, Qt::white);
        p.setPen(QColor(225, 225, 225));
        p.drawLine(r.topLeft() + QPointF(2, 2), r.bottomRight() - QPointF(2, 2));
        continue;
      }
      const double v = figureOf(*s);
      QColor c;
      if (diverging) {
        c = extent > 0 ? divergingColour(v / extent) : Qt::white;
      } else {
        const double base = fromZero ? 0.0 : lo;
        c = hi > base ? heatColour(0.12 + 0.88 * (v - base) / (hi - base)) : heatColour(0.5);
      }
      p.fillRect(r, c);
    }
  }
  p.setPen(QColor(190, 190, 190));
  for (int i = 0; i <= nx; ++i)
    p.drawLine(QPointF(area.left() + i * w, area.top()), QPointF(area.left() + i * w, area.bottom()));
  for (int i = 0; i <= ny; ++i)
    p.drawLine(QPointF(area.left(), area.top() + i * h), QPointF(area.right(), area.top() + i * h));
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
    p.drawText(QRectF(-kBottomMargin + 6, -w / 2, kBottomMargin - 6, w), Qt::AlignRight | Qt::AlignVCenter,
               QString::number(grid[static_cast<std::size_t>(pt)], 'f', 0));
    p.restore();
  }
}

void CellGridView::mouseMoveEvent(QMouseEvent* event) {
  const auto cell = cellAt(event->position().toPoint());
  if (cell != m_hover) {
    m_hover = cell;
    update();
    if (cell) emit cellHovered(*cell);
  }
}

void CellGridView::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  if (const auto cell = cellAt(event->position().toPoint())) emit cellClicked(*cell);
}

}  // namespace zelt
