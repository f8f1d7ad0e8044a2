/*
 * Builds the log viewer's widgets and chart panes, then fills those panes from the log shown.
 * buildControls lays out the toolbar, the channel checkboxes, the chart and the value table once.
 * Each checkbox toggle calls rebuildPanes, which tears down every axis rect, graph and item, then
 * stacks one pane per checked channel, with an optional bands pane at the bottom; every time axis
 * starts at m_x0..m_x1. refresh asks the log for one view sized to the pane's pixel width and
 * pours it into the graphs, relying on the graph order rebuildPanes set up. Wheel events are taken
 * by eventFilter and turned into zoomAt calls.
 */
#include <qcustomplot.h>

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QSplitter>
#include <QTableWidget>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <cmath>

#include "LogViewForm_f.h"
#include "log_view_captions.h"
#include "text/log_view_texts.h"

namespace zelt {
namespace {

QString tr8(const char* text) {
  return QString::fromUtf8(text);
}
// Built from data and size, since a string_view need not end in a null.
QString sv(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// One colour per channel, picked by channel number in rebuildPanes.
const std::array<QColor, kViewChannelCount> kChannelColours = {
    QColor(200, 0, 0),   QColor(0, 110, 0),   QColor(0, 0, 200),  QColor(200, 100, 0),
    QColor(120, 0, 160), QColor(0, 140, 150), QColor(90, 90, 90),
};
// refresh draws work mode values 0 to 3 in the first four colours and any value above 3 in the
// fifth.
const std::array<QColor, 5> kModeColours = {QColor(150, 150, 150), QColor(230, 160, 0), QColor(80, 160, 230),
                                            QColor(40, 170, 60), QColor(200, 0, 200)};
// Index 0 is the left-click cursor, index 1 the right-click cursor.
const QColor kCursorColours[2] = {QColor(220, 0, 0), QColor(0, 60, 220)};

// Rows of the bands pane, from the bottom: the eight lamps, the work mode, the cell's moments.
constexpr int kModeRow = kViewLampCount;
constexpr int kMomentRow = kViewLampCount + 1;

// Draws each interval as a flat segment at height `row`, with a NaN point after it so the line
// breaks instead of joining the next interval. For example, [1,2] and [5,6] on row 3 give (1,3)
// (2,3) (2,NaN) (5,3) (6,3) (6,NaN). With `value` >= 0, only intervals holding that value are
// kept.
void setBand(QCPGraph* graph, const std::vector<BandInterval>& band, double row, int value = -1) {
  QVector<QCPGraphData> data;
  data.reserve(static_cast<qsizetype>(band.size() * 3));
  const double nan = std::numeric_limits<double>::quiet_NaN();
  for (const auto& b : band) {
    if (value >= 0 && b.value != value) continue;
    data.append({b.from, row});
    data.append({b.to, row});
    data.append({b.to, nan});
  }
  // Passing true skips sorting, so the intervals must arrive in time order.
  graph->data()->set(data, true);
}

}  // namespace

void TLogViewForm::buildControls() {
  namespace t = log_view_text;
  auto* top = new QHBoxLayout;
  top->addWidget(new QLabel(tr8(t::kLog), this));
  Logs = new QComboBox(this);
  Logs->setObjectName(QStringLiteral("Logs"));
  Logs->setMinimumWidth(220);
  // activated fires only on a user's choice, not on a change made from code.
  connect(Logs, &QComboBox::activated, this, [this](int index) { showLog(index); });
  top->addWidget(Logs, 1);
  OpenB = new QPushButton(tr8(t::kOpen), this);
  OpenB->setObjectName(QStringLiteral("OpenB"));
  // chooseLogs must be set before this button is clicked; calling an empty std::function throws.
  connect(OpenB, &QPushButton::clicked, this, [this] { openLogs(chooseLogs(this)); });
  top->addWidget(OpenB);
  WholeB = new QPushButton(tr8(t::kWhole), this);
  WholeB->setObjectName(QStringLiteral("WholeB"));
  connect(WholeB, &QPushButton::clicked, this, [this] {
    // The lower bound of 0.05 keeps the range non-empty for a log of zero duration.
    if (current() != nullptr) setView(0, std::max(current()->duration(), 0.05));
  });
  top->addWidget(WholeB);
  NextMomentB = new QPushButton(tr8(t::kNextMoment), this);
  NextMomentB->setObjectName(QStringLiteral("NextMomentB"));
  NextMomentB->setEnabled(false);
  connect(NextMomentB, &QPushButton::clicked, this, [this] { nextMoment(); });
  top->addWidget(NextMomentB);
  ShowOnMapB = new QPushButton(tr8(t::kShowOnMap), this);
  ShowOnMapB->setObjectName(QStringLiteral("ShowOnMapB"));
  ShowOnMapB->setEnabled(false);
  connect(ShowOnMapB, &QPushButton::clicked, this, [this] { showCursorOnMap(); });
  top->addWidget(ShowOnMapB);

  auto* channels = new QHBoxLayout;
  for (std::size_t c = 0; c < kViewChannelCount; ++c) {
    auto* box = new QCheckBox(sv(kViewChannelTexts[c]), this);
    box->setObjectName(QStringLiteral("Channel%1").arg(c));
    // Engine speed, advance and load point are shown from the start.
    box->setChecked(c <= static_cast<std::size_t>(ViewChannel::LoadPoint));
    // Any toggle rebuilds every pane from scratch.
    connect(box, &QCheckBox::toggled, this, [this] { rebuildPanes(); });
    ChannelBoxes[c] = box;
    channels->addWidget(box);
  }
  LampsBox = new QCheckBox(sv(kViewLampsText) + QStringLiteral(" / ") + sv(kViewModeText), this);
  LampsBox->setObjectName(QStringLiteral("LampsBox"));
  LampsBox->setChecked(true);
  connect(LampsBox, &QCheckBox::toggled, this, [this] { rebuildPanes(); });
  channels->addWidget(LampsBox);
  channels->addStretch(1);

  Chart = new QCustomPlot(this);
  Chart->setObjectName(QStringLiteral("Chart"));
  Chart->setFocusPolicy(Qt::StrongFocus);
  // A drag pans through the chart's own range drag; the wheel zooms here (see eventFilter), so
  // that the time under the mouse stays there also where the zoom meets its limits.
  Chart->setInteractions(QCP::iRangeDrag);
  Chart->installEventFilter(this);
  Chart->setNoAntialiasingOnDrag(true);
  Chart->setMinimumHeight(300);
  // The press point is kept so that the release can tell a click from a drag.
  connect(Chart, &QCustomPlot::mousePress, this, [this](QMouseEvent* e) { m_pressAt = e->pos(); });
  connect(Chart, &QCustomPlot::mouseRelease, this, [this](QMouseEvent* e) {
    // A move of more than 3 pixels (Manhattan distance) counts as a drag and sets no cursor. Press
    // (100,50) and release (102,51) is 3, so it still counts as a click.
    if ((e->pos() - m_pressAt).manhattanLength() > 3 || m_panes.empty()) return;
    // The top pane's axis converts the pixel for every pane, because the margin group aligns all
    // panes horizontally.
    const double x = m_panes.front().rect->axis(QCPAxis::atBottom)->pixelToCoord(e->pos().x());
    setCursor(e->button() == Qt::RightButton ? 1 : 0, x);
  });

  // The columns are cursor 1, cursor 2 and their difference.
  Values = new QTableWidget(0, 3, this);
  Values->setObjectName(QStringLiteral("Values"));
  Values->setHorizontalHeaderLabels({tr8(t::kCursor1), tr8(t::kCursor2), tr8(t::kDifference)});
  Values->setEditTriggers(QAbstractItemView::NoEditTriggers);
  Values->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
  Values->verticalHeader()->setDefaultSectionSize(20);
  Values->setMinimumWidth(330);

  auto* split = new QSplitter(Qt::Horizontal, this);
  split->addWidget(Chart);
  split->addWidget(Values);
  split->setStretchFactor(0, 1);

  Notes = new QLabel(this);
  Notes->setObjectName(QStringLiteral("Notes"));
  Notes->setStyleSheet(QStringLiteral("color: #a05000"));
  Notes->setWordWrap(true);
  Notes->setVisible(false);
  Status = new QLabel(tr8(t::kHint), this);
  Status->setObjectName(QStringLiteral("Status"));
  Status->setWordWrap(true);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addLayout(channels);
  layout->addWidget(split, 1);
  layout->addWidget(Notes);
  layout->addWidget(Status);
  // Fills the table once, before any log is open.
  fillValues();
}

void TLogViewForm::rebuildPanes() {
  // Items go first, then graphs, then the axis rects. The Pane pointers in m_panes dangle after
  // this, so the list is cleared too.
  Chart->clearItems();
  Chart->clearGraphs();
  Chart->plotLayout()->clear();
  m_panes.clear();
  std::vector<int> shown;
  for (int c = 0; c < kViewChannelCount; ++c) {
    if (ChannelBoxes[static_cast<std::size_t>(c)]->isChecked()) shown.push_back(c);
  }
  const bool bands = LampsBox->isChecked();
  // For example, three checked channels with LampsBox on give four rows, with the bands pane at
  // the bottom. With zero rows, refresh only replots.
  const int rows = static_cast<int>(shown.size()) + (bands ? 1 : 0);
  // Equal left and right margins keep the time axes aligned pixel for pixel, whatever the width of
  // each y label.
  auto* group = new QCPMarginGroup(Chart);
  for (int row = 0; row < rows; ++row) {
    auto* rect = new QCPAxisRect(Chart);
    Chart->plotLayout()->addElement(row, 0, rect);
    rect->setMarginGroup(QCP::msLeft | QCP::msRight, group);
    rect->setRangeDrag(Qt::Horizontal);
    QCPAxis* x = rect->axis(QCPAxis::atBottom);
    // Only the bottom pane shows time labels.
    x->setTickLabels(row == rows - 1);
    x->setRange(m_x0, m_x1);
    // A drag in any pane feeds its new range to setView. While m_syncing is true, range changes
    // are ignored rather than fed back.
    connect(x, qOverload<const QCPRange&>(&QCPAxis::rangeChanged), this, [this](const QCPRange& r) {
      if (m_syncing) return;
      setView(r.lower, r.upper);
    });
    Pane pane;
    pane.rect = rect;
    const bool bandPane = bands && row == rows - 1;
    if (!bandPane) {
      const auto c = static_cast<std::size_t>(shown[static_cast<std::size_t>(row)]);
      QCPGraph* g = Chart->addGraph(x, rect->axis(QCPAxis::atLeft));
      g->setPen(QPen(kChannelColours[c], 1));
      // The data already comes from a view sized to the pane's pixel width.
      g->setAdaptiveSampling(false);
      QString label = sv(kViewChannelTexts[c]);
      if (!kViewChannelUnits[c].empty()) label += QStringLiteral(", ") + sv(kViewChannelUnits[c]);
      rect->axis(QCPAxis::atLeft)->setLabel(label);
      pane.graphs.push_back(g);
      pane.channel = static_cast<int>(c);
    } else {
      QCPAxis* y = rect->axis(QCPAxis::atLeft);
      // Graph order here is the lamp graphs, then the five mode graphs, then one moments graph.
      // refresh indexes pane.graphs by this order.
      auto ticker = QSharedPointer<QCPAxisTickerText>::create();
      for (int lamp = 0; lamp < kViewLampCount; ++lamp) {
        ticker->addTick(lamp, sv(kViewLampTexts[static_cast<std::size_t>(lamp)]));
        QCPGraph* g = Chart->addGraph(x, y);
        g->setPen(QPen(QColor(220, 120, 0), 7, Qt::SolidLine, Qt::FlatCap));
        pane.graphs.push_back(g);
      }
      ticker->addTick(kModeRow, sv(kViewModeText));
      for (std::size_t m = 0; m < kModeColours.size(); ++m) {
        QCPGraph* g = Chart->addGraph(x, y);
        g->setPen(QPen(kModeColours[m], 9, Qt::SolidLine, Qt::FlatCap));
        pane.graphs.push_back(g);
      }
      ticker->addTick(kMomentRow, tr8(log_view_text::kCell));
      QCPGraph* g = Chart->addGraph(x, y);
      g->setPen(QPen(QColor(0, 90, 200), 9, Qt::SolidLine, Qt::FlatCap));
      pane.graphs.push_back(g);
      y->setTicker(ticker);
      // The 0.7 margin keeps the thick pens on the bottom and top rows from being clipped.
      y->setRange(-0.7, kMomentRow + 0.7);
      rect->setMinimumSize(QSize(0, 150));
    }
    // Two hidden cursor lines per pane. Two points with the same x make an endless vertical line,
    // clipped to this pane.
    for (int k = 0; k < 2; ++k) {
      auto* line = new QCPItemStraightLine(Chart);
      line->setClipAxisRect(rect);
      line->point1->setAxes(x, rect->axis(QCPAxis::atLeft));
      line->point2->setAxes(x, rect->axis(QCPAxis::atLeft));
      line->setPen(QPen(kCursorColours[k], 1));
      line->setVisible(false);
      pane.cursors[static_cast<std::size_t>(k)] = line;
    }
    // The label counter's changes as dashed marks, at most a few hundred.
    if (LogOverview* log = current()) {
      const auto& labels = log->labels();
      // At most 500 marks per pane.
      for (std::size_t i = 0; i < labels.size() && i < 500; ++i) {
        auto* mark = new QCPItemStraightLine(Chart);
        mark->setClipAxisRect(rect);
        mark->point1->setAxes(x, rect->axis(QCPAxis::atLeft));
        mark->point2->setAxes(x, rect->axis(QCPAxis::atLeft));
        mark->point1->setCoords(labels[i].x, 0);
        mark->point2->setCoords(labels[i].x, 1);
        mark->setPen(QPen(QColor(0, 150, 0), 1, Qt::DashLine));
      }
    }
    m_panes.push_back(pane);
  }
  drawCursors();
  scheduleRefresh();
}

void TLogViewForm::drawCursors() {
  for (auto& pane : m_panes) {
    for (std::size_t k = 0; k < 2; ++k) {
      auto* line = pane.cursors[k];
      // A cursor without a reading hides its line in every pane.
      line->setVisible(m_cursor[k].has_value());
      if (m_cursor[k]) {
        line->point1->setCoords(m_cursor[k]->x, 0);
        line->point2->setCoords(m_cursor[k]->x, 1);
      }
    }
  }
}

void TLogViewForm::refresh() {
  LogOverview* log = current();
  if (log == nullptr || m_panes.empty()) {
    Chart->replot(QCustomPlot::rpQueuedReplot);
    return;
  }
  // At least 100 columns, so a pane not yet laid out (width 0) still gets a usable view.
  const int columns = std::max(m_panes.front().rect->width(), 100);
  const OverviewView view = log->view(m_x0, m_x1, columns);
  for (auto& pane : m_panes) {
    if (pane.channel >= 0) {
      const ChannelTrace& trace = view.channels[static_cast<std::size_t>(pane.channel)];
      QVector<QCPGraphData> data;
      data.reserve(static_cast<qsizetype>(trace.x.size()));
      // lo and hi skip NaN gaps. If every value is NaN, or there are none, lo stays above hi and
      // the y range is left as it was.
      double lo = std::numeric_limits<double>::infinity();
      double hi = -lo;
      for (std::size_t i = 0; i < trace.x.size(); ++i) {
        data.append({trace.x[i], trace.y[i]});
        if (!std::isnan(trace.y[i])) {
          lo = std::min(lo, trace.y[i]);
          hi = std::max(hi, trace.y[i]);
        }
      }
      pane.graphs.front()->data()->set(data, true);
      if (lo <= hi) {
        // The pad is 8 % of the span, but at least 0.5. Values 1000..3000 give 840..3160; a flat 5
        // gives 4.5..5.5.
        const double pad = std::max((hi - lo) * 0.08, 0.5);
        pane.rect->axis(QCPAxis::atLeft)->setRange(lo - pad, hi + pad);
      }
    } else {
      for (int lamp = 0; lamp < kViewLampCount; ++lamp) {
        setBand(pane.graphs[static_cast<std::size_t>(lamp)], view.lamps[static_cast<std::size_t>(lamp)],
                lamp);
      }
      // One graph per mode colour. A value of 7, for example, lands in the fifth graph (m = 4).
      for (int m = 0; m < 5; ++m) {
        std::vector<BandInterval> band;
        for (const auto& b : view.modes) {
          if ((m < 4 && b.value == m) || (m == 4 && b.value > 3)) band.push_back({b.from, b.to, m});
        }
        setBand(pane.graphs[static_cast<std::size_t>(kViewLampCount + m)], band, kModeRow);
      }
      // The moments come from m_moments, not from the log's view.
      setBand(pane.graphs.back(), m_moments, kMomentRow);
    }
  }
  // A queued replot merges several requests made within one event loop pass.
  Chart->replot(QCustomPlot::rpQueuedReplot);
}

bool TLogViewForm::eventFilter(QObject* watched, QEvent* event) {
  if (watched == Chart && event->type() == QEvent::Wheel) {
    // One notch of the wheel (120 eighths of a degree) narrows the view to 80 %, around the
    // time under the mouse; finer wheels and touchpads zoom by their share of a notch.
    const auto* wheel = static_cast<QWheelEvent*>(event);
    // A delta of 240 gives 2 notches and a factor of 0.64; -120 gives 1.25, which widens the view.
    // A delta of 30 gives 0.8^0.25 ≈ 0.946.
    const double notches = wheel->angleDelta().y() / 120.0;
    if (notches != 0 && !m_panes.empty()) {
      const double t = m_panes.front().rect->axis(QCPAxis::atBottom)->pixelToCoord(wheel->position().x());
      zoomAt(std::pow(0.8, notches), t);
    }
    // The wheel event is always consumed, even with no panes, so QCustomPlot never handles it
    // itself.
    event->accept();
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace zelt
