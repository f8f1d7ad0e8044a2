// The chart of the calibration map window: series, axes, value marks and the mouse.
#include <qcustomplot.h>
#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <cmath>

#include "UOZForm_f.h"
#include "maps_captions.h"
#include "shell/app_context.h"

namespace zelt {
namespace {

// Name of the layer buildChart adds under "main"; graphs moved onto it are drawn beneath the main
// curve and every marker.
constexpr const char* kNeighbourLayer = "neighbours";
const QColor kNeighbour0Colour(0xC0, 0xC0, 0xC0);  // silver
const QColor kNeighbour1Colour(0x90, 0xEE, 0x90);  // light green
const QColor kValueMarkColour(0x00, 0x00, 0x80);   // navy
// pointUnder starts from this distance, so a press farther than 6 pixels from every point's centre
// hits nothing.
constexpr double kHitRadius = 6.0;                 // pixels around a 5 × 5 point

QColor colourOf(const RgbColor& c) {
  return QColor(c.red, c.green, c.blue);
}

// A line through the points plus a filled 5-pixel circle on each, all in one colour; used for the
// main curve and both neighbours, and reapplied by drawCurves when the profile's colour changes.
void styleCurve(QCPGraph* graph, const QColor& colour, int width) {
  graph->setPen(QPen(colour, width));
  graph->setLineStyle(QCPGraph::lsLine);
  graph->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssCircle, QPen(colour, 1), QBrush(colour), 5));
}

// A marker has no connecting line, only its scatter symbol, whose outline is the same pen as the
// graph's.
void styleMarker(QCPGraph* graph, QCPScatterStyle::ScatterShape shape, const QPen& outline,
                 const QColor& fill, double size) {
  graph->setLineStyle(QCPGraph::lsNone);
  graph->setPen(outline);
  graph->setScatterStyle(QCPScatterStyle(shape, outline, QBrush(fill), size));
}

}  // namespace

// Called once from the constructor. Graphs on one layer are drawn in the order they were added, so
// the selected marker lies over the anchor marker and the live marker over both.
void TUOZForm::buildChart() {
  QCustomPlot* plot = GraphUOZ;
  // With no interactions a press only reaches the three mouse handlers below; the axes never move
  // under the mouse.
  plot->setInteractions(QCP::Interactions());  // neither zooming nor panning
  // limBelow puts the new layer directly under "main"; ShowRashSosedAExecute moves the neighbour
  // graphs onto it.
  plot->addLayer(QString::fromLatin1(kNeighbourLayer), plot->layer(QStringLiteral("main")),
                 QCustomPlot::limBelow);

  QCPAxis* bottom = plot->xAxis;
  bottom->setLabel(QString::fromUtf8(captions::kBottomAxisDesignTitle));
  bottom->setScaleType(QCPAxis::stLogarithmic);
  // Starting range only; applyBottomAxis replaces it with the profile's range. A logarithmic axis
  // needs both ends positive.
  bottom->setRange(500, 14000);
  bottom->setTickLabelRotation(90);
  // A text ticker with no ticks yet; applyBottomAxis fills it with one tick per grid point.
  bottom->setTicker(QSharedPointer<QCPAxisTickerText>::create());
  bottom->grid()->setPen(QPen(QColor(0xC0, 0xC0, 0xC0), 0, Qt::DotLine));
  QCPAxis* left = plot->yAxis;
  left->setLabel(QString::fromUtf8(captions::kLeftAxisDesignTitle));
  left->setRange(-3, 63);
  left->grid()->setPen(QPen(QColor(0xC0, 0xC0, 0xC0), 0, Qt::DashDotDotLine));

  UOZ = plot->addGraph();
  UOZ->setName(QStringLiteral("UOZ"));
  styleCurve(UOZ, Qt::blue, 2);
  AnchorMarker = plot->addGraph();
  styleMarker(AnchorMarker, QCPScatterStyle::ssCircle, QPen(Qt::blue, 2), Qt::red, 6);
  AnchorMarker->setVisible(false);
  SelectedMarker = plot->addGraph();
  styleMarker(SelectedMarker, QCPScatterStyle::ssCircle, QPen(Qt::black, 2), Qt::green, 5);
  // Hidden until UOZVisibleA is ticked; its fill follows m_liveColour, which setLiveMarkerColour
  // can change later.
  LiveMarker = plot->addGraph();
  styleMarker(LiveMarker, QCPScatterStyle::ssDiamond, QPen(Qt::black, 1), m_liveColour, 11);
  LiveMarker->setVisible(false);

  connect(plot, &QCustomPlot::mousePress, this, [this](QMouseEvent* e) { GraphUOZMouseDown(e); });
  connect(plot, &QCustomPlot::mouseMove, this, [this](QMouseEvent* e) { GraphUOZMouseMove(e); });
  connect(plot, &QCustomPlot::mouseRelease, this, [this](QMouseEvent* e) { GraphUOZMouseUp(e); });
}

void TUOZForm::applyBottomAxis() {
  // The profile's x range, with ticks on the grid points labelled as integers.
  const CharacteristicProfile& profile = m_editor.profile();
  QCPAxis* bottom = GraphUOZ->xAxis;
  const double lo = profile.chartXMin();
  const double hi = profile.chartXMax();
  // std::max keeps the range at least one unit wide: with chartXMin and chartXMax both 800 the
  // axis spans 800 to 801 instead of an empty range.
  bottom->setRange(lo, std::max(hi, lo + 1));
  auto ticker = QSharedPointer<QCPAxisTickerText>::create();
  // The cast truncates toward zero, so a grid value of 1250.7 is labelled "1250".
  for (int i = 0; i < profile.pointCount; ++i) {
    const double x = m_editor.gridValue(i);
    ticker->addTick(x, QString::number(static_cast<long long>(x)));
  }
  bottom->setTicker(ticker);
}

// x comes from the editor's grid, y from the slot's stored values; a slot outside 0..kSlotCount−1,
// such as −1, gives a flat line at 0 instead of indexing out of range.
void TUOZForm::fillSeries(QCPGraph* graph, int slot) {
  QVector<double> xs;
  QVector<double> ys;
  const auto& values = m_app.map().calibration().slotValues();
  for (int i = 0; i < m_editor.pointCount(); ++i) {
    xs << m_editor.gridValue(i);
    ys << (slot >= 0 && slot < kSlotCount
               ? values[static_cast<std::size_t>(slot)][static_cast<std::size_t>(i)]
               : 0.0);
  }
  // The third argument tells QCustomPlot the data is already sorted by x, so the grid values must
  // ascend.
  graph->setData(xs, ys, true);
}

void TUOZForm::drawCurves() {
  // `RashChange`: the editor state has been redrawn already; the chart shows it.
  applyBottomAxis();
  styleCurve(UOZ, colourOf(m_editor.profile().colour), 2);
  syncPoint();
}

// Called after nearly every change; each call refills all series from the calibration set, so the
// chart never keeps values of its own.
void TUOZForm::syncPoint() {
  // Everything that follows the selected point, the anchor and the shown values.
  const MapEditor& e = m_editor;
  if (UOZ_NEAR0 != nullptr) fillSeries(UOZ_NEAR0, e.neighbourSlot(0));
  if (UOZ_NEAR1 != nullptr) fillSeries(UOZ_NEAR1, e.neighbourSlot(1));
  fillSeries(UOZ, e.currentSlot());
  const int selected = e.selectedPoint();
  // The selected marker always holds exactly one point, the editor's selected point.
  SelectedMarker->setData(QVector<double>{e.gridValue(selected)}, QVector<double>{e.value(selected)});
  if (const auto anchor = e.anchor()) {
    AnchorMarker->setData(QVector<double>{e.gridValue(*anchor)}, QVector<double>{e.value(*anchor)});
    AnchorMarker->setVisible(true);
  } else {
    // The anchor marker is both emptied and hidden when the editor has no anchor.
    AnchorMarker->data()->clear();
    AnchorMarker->setVisible(false);
  }
  GraphUOZ->xAxis->setLabel(mapsText(e.profile().xTitle));
  GraphUOZ->yAxis->setLabel(mapsText(e.profile().yTitle));
  UOZPointData->setText(QString::fromStdString(e.pointDataText(systemDecimalSeparator())));
  updateCompareSeries();

  // Value marks of the main curve: one text per point, shown with `ShowValueA`.
  const int count = ShowValueA->isChecked() ? e.pointCount() : 0;
  // Marks are created on demand, owned by the plot and never deleted here; the pool only grows to
  // the largest count seen, and marks beyond the current count are hidden.
  while (static_cast<int>(m_valueMarks.size()) < count) {
    auto* mark = new QCPItemText(GraphUOZ);
    mark->setColor(kValueMarkColour);
    mark->setPen(Qt::NoPen);
    mark->setBrush(Qt::NoBrush);
    // Anchored at the bottom centre with 4 pixels of bottom padding, so the text sits just above
    // its point.
    mark->setPositionAlignment(Qt::AlignHCenter | Qt::AlignBottom);
    mark->setPadding(QMargins(0, 0, 0, 4));
    m_valueMarks.push_back(mark);
  }
  for (std::size_t i = 0; i < m_valueMarks.size(); ++i) {
    QCPItemText* mark = m_valueMarks[i];
    const int p = static_cast<int>(i);
    mark->setVisible(p < count);
    if (p < count) {
      mark->position->setCoords(e.gridValue(p), e.value(p));
      mark->setText(QString::fromStdString(formatDecimal(e.value(p), systemDecimalSeparator())));
    }
  }
  // A queued replot merges the calls made in one pass of the event loop into a single drawing.
  GraphUOZ->replot(QCustomPlot::rpQueuedReplot);
  Q_EMIT shownCurveChanged();
}

// The full replot first brings the axes' pixel mapping up to date with the current ranges and
// widget size; the pixel values are then rounded to the nearest integer.
QPoint TUOZForm::pointPosition(int position) {
  GraphUOZ->replot();
  return QPoint(static_cast<int>(std::lround(GraphUOZ->xAxis->coordToPixel(m_editor.gridValue(position)))),
                static_cast<int>(std::lround(GraphUOZ->yAxis->coordToPixel(m_editor.value(position)))));
}

// Nearest point within kHitRadius pixels. Since the test is <=, a point exactly 6 pixels away
// still counts and, on a tie, the higher index wins: two points each 3 pixels away give the
// second.
std::optional<int> TUOZForm::pointUnder(const QPoint& pos) {
  std::optional<int> best;
  double bestDistance = kHitRadius;
  for (int i = 0; i < m_editor.pointCount(); ++i) {
    const double dx = GraphUOZ->xAxis->coordToPixel(m_editor.gridValue(i)) - pos.x();
    const double dy = GraphUOZ->yAxis->coordToPixel(m_editor.value(i)) - pos.y();
    const double distance = std::hypot(dx, dy);
    if (distance <= bestDistance) {
      bestDistance = distance;
      best = i;
    }
  }
  return best;
}

// The point is found before the button is checked; a miss passes an empty optional to the editor.
void TUOZForm::GraphUOZMouseDown(QMouseEvent* event) {
  const std::optional<int> hit = pointUnder(event->pos());
  if (event->button() == Qt::LeftButton) {
    // The step is opened before leftPress so it can record the value of the hit point before the
    // editor acts on it.
    startPointStep(hit);  // one drag, however many points it moves, is one step
    m_editor.leftPress(hit);
    syncPoint();
  } else if (event->button() == Qt::RightButton) {
    const bool openMenu = m_editor.rightPress(hit);
    // The chart is redrawn before the menu opens so that it shows the selection made by the right
    // press.
    syncPoint();
    if (openMenu) {
      // mapToGlobal turns the widget-relative press position into the screen position popup needs.
      PopupUOZ->popup(GraphUOZ->mapToGlobal(event->pos()));
    }
  }
}

void TUOZForm::GraphUOZMouseMove(QMouseEvent* event) {
  if (!(event->buttons() & Qt::LeftButton) || !m_editor.dragPoint()) {
    return;
  }
  // Only the mouse's y is converted; a dragged point keeps its grid x. The edit is recorded and
  // drawn only when dragTo reports a change.
  if (m_editor.dragTo(GraphUOZ->yAxis->pixelToCoord(event->pos().y()))) {
    m_app.curveOrigin().edited();
    syncPoint();
  }
}

// Any button's release ends the drag and closes the history step opened on the press.
void TUOZForm::GraphUOZMouseUp(QMouseEvent* /*event*/) {
  m_editor.release();
  finishPointStep();
  GraphUOZ->setToolTip(QString());
}

// The neighbour graphs are created once on ticking and removed on unticking; the pointers are
// reset to null because syncPoint tests them before filling.
void TUOZForm::ShowRashSosedAExecute() {
  if (ShowRashSosedA->isChecked()) {
    if (UOZ_NEAR0 == nullptr) {
      // Behind every other series: on their own layer below the main one.
      UOZ_NEAR0 = GraphUOZ->addGraph();
      UOZ_NEAR0->setName(QStringLiteral("UOZ_NEAR0"));
      UOZ_NEAR0->setLayer(QString::fromLatin1(kNeighbourLayer));
      styleCurve(UOZ_NEAR0, kNeighbour0Colour, 1);
      UOZ_NEAR1 = GraphUOZ->addGraph();
      UOZ_NEAR1->setName(QStringLiteral("UOZ_NEAR1"));
      UOZ_NEAR1->setLayer(QString::fromLatin1(kNeighbourLayer));
      styleCurve(UOZ_NEAR1, kNeighbour1Colour, 1);
    }
  } else {
    if (UOZ_NEAR0 != nullptr) GraphUOZ->removeGraph(UOZ_NEAR0);
    if (UOZ_NEAR1 != nullptr) GraphUOZ->removeGraph(UOZ_NEAR1);
    UOZ_NEAR0 = nullptr;
    UOZ_NEAR1 = nullptr;
  }
  m_editor.setShowNeighbours(ShowRashSosedA->isChecked());
  m_editor.redraw();
  drawCurves();
}

void TUOZForm::LogVisibleAExecute() {
  // Scale type first, then applyBottomAxis re-sets the range and ticks for that scale.
  GraphUOZ->xAxis->setScaleType(LogVisibleA->isChecked() ? QCPAxis::stLogarithmic : QCPAxis::stLinear);
  applyBottomAxis();
  GraphUOZ->replot(QCustomPlot::rpQueuedReplot);
}

void TUOZForm::ShowValueAExecute() {
  syncPoint();
}

void TUOZForm::UOZVisibleAExecute() {
  LiveMarker->setVisible(UOZVisibleA->isChecked());
  GraphUOZ->replot(QCustomPlot::rpQueuedReplot);
}

// Only the fill changes; the shape, outline and 11-pixel size stay those buildChart set.
void TUOZForm::setLiveMarkerColour(const QColor& colour) {
  m_liveColour = colour;
  styleMarker(LiveMarker, QCPScatterStyle::ssDiamond, QPen(Qt::black, 1), colour, 11);
  GraphUOZ->replot(QCustomPlot::rpQueuedReplot);
}

}  // namespace zelt
