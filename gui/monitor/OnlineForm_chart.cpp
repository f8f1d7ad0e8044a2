// The history chart: series, time labels, the hover readout, the cross-hair, points and 3D; and
// the analyzer page's chart.
#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QMouseEvent>
#include <QTabWidget>

#include "OnlineForm_f.h"
#include "gauge/gauge_format.h"
#include "monitor/clock.h"
#include "monitor/live_readout.h"
#include "online_captions.h"
#include "online_chart.h"
#include "online_tables.h"
#include "online_widgets.h"
#include "widgets/VDevice.h"

namespace zelt {
namespace {

constexpr double kLastPoint = static_cast<double>(kHistoryLength - 1);
constexpr double kDepthShare = 0.10;  // the 3D look: 10 % of the plot's width in depth
const char* kCrossLayer = "crosshair";

// The program's long time format without the time zone, which a time of day does not carry.
const QString& longTimeFormat() {
  static const QString format = [] {
    QString f = QLocale().timeFormat(QLocale::LongFormat);
    f.remove(QLatin1Char('t'));
    return f.trimmed();
  }();
  return format;
}

QTime timeOfDay(double oleDate) {
  const LocalDateTime t = fromOleDate(oleDate);
  return QTime(t.hour, t.minute, t.second, t.millisecond);
}

char decimalSeparator() {
  const QString point = QLocale().decimalPoint();
  return point.size() == 1 && point.at(0).unicode() < 128 ? static_cast<char>(point.at(0).unicode()) : '.';
}

QString fixedText(const FixedNumber& n) {
  return QString::fromStdString(formatFixed(n.value, n.decimals, decimalSeparator()));
}

// Axis texts a little smaller than the window's, so the small chart keeps room for its lines.
void setAxisFonts(QCustomPlot* plot) {
  QFont font = plot->font();
  font.setPointSize(7);
  font.setBold(false);
  for (QCPAxis* axis : {plot->xAxis, plot->yAxis, plot->yAxis2}) {
    axis->setTickLabelFont(font);
    axis->setLabelFont(font);
    axis->setLabelPadding(2);
  }
}

QVector<double> keys41() {
  QVector<double> keys(static_cast<int>(kHistoryLength));
  for (int i = 0; i < keys.size(); ++i) keys[i] = i;
  return keys;
}

DepthGraph* makeSeries(QCustomPlot* plot, QCPAxis* valueAxis, const QString& name, const QString& title,
                       const QColor& color, int width) {
  auto* graph = new DepthGraph(plot->xAxis, valueAxis);
  graph->setObjectName(name);
  graph->setName(title);
  graph->setPen(QPen(color, width));
  graph->setAntialiased(false);
  graph->setData(keys41(), QVector<double>(static_cast<int>(kHistoryLength), 0.0), true);
  return graph;
}

}  // namespace

QCPGraph* TOnlineForm::series(const QString& name) const {
  if (DepthGraph* g = m_series.value(name)) return g;
  for (DepthGraph* g : m_analyzerSeries) {
    if (g->objectName() == name) return g;
  }
  return nullptr;
}

void TOnlineForm::setUpChart() {
  QCustomPlot* plot = GraphOnline;
  plot->setInteractions({});  // no panning, no zoom
  plot->legend->setVisible(false);
  // No legend items either: a hidden legend still measures its texts at every replot.
  plot->setAutoAddPlottableToLegend(false);
  plot->setNotAntialiasedElements(QCP::aeAll);
  plot->xAxis->setRange(0, kLastPoint);
  plot->xAxis->setTicker(QSharedPointer<QCPAxisTickerText>::create());
  plot->yAxis->setRange(0, 60);
  plot->yAxis->setLabel(QString::fromUtf8(online_text::kLeftAxis));
  plot->yAxis2->setVisible(true);
  plot->yAxis2->setTickLabels(true);
  plot->yAxis2->setRange(-150, 700);
  plot->yAxis2->setLabel(QString::fromUtf8(online_text::kRightAxis));
  setAxisFonts(plot);

  for (const auto& row : online_table::kSeries) {
    const QColor color =
        row.dial != nullptr ? arrowColorOf(QString::fromUtf8(row.dial)) : toQColor(row.fixedColor);
    DepthGraph* g = makeSeries(plot, row.rightAxis ? plot->yAxis2 : plot->yAxis, QString::fromUtf8(row.name),
                               QString::fromUtf8(row.title), color, 2);
    m_series.insert(g->objectName(), g);
  }
  m_series.value(QStringLiteral("Debug"))->setVisible(false);  // never switched on
  for (TA3nalogGauge* d : dials()) {
    if (QLabel* label = valueLabel(d->objectName() + QStringLiteral("_V"))) {
      setTextColor(label, d->arrowColor());
    }
  }
  for (QAction* t : std::as_const(m_toggles)) {
    m_series.value(t->objectName().section(QLatin1Char('_'), 0, 0) + QStringLiteral("_S"))
        ->setVisible(t->isChecked());
  }

  // The cross-hair lives on a layer of its own, so moving it repaints only that layer.
  plot->addLayer(QString::fromLatin1(kCrossLayer), plot->layer(QStringLiteral("main")),
                 QCustomPlot::limAbove);
  plot->layer(QString::fromLatin1(kCrossLayer))->setMode(QCPLayer::lmBuffered);
  m_cross = new QCPItemLine(plot);
  m_cross->setLayer(QString::fromLatin1(kCrossLayer));
  m_cross->setPen(QPen(Qt::red, 1, Qt::SolidLine));
  m_cross->start->setType(QCPItemPosition::ptAbsolute);
  m_cross->end->setType(QCPItemPosition::ptAbsolute);
  m_cross->setVisible(false);
  m_cross->setSelectable(false);
  // A repaint of the whole chart removes the line.
  connect(plot, &QCustomPlot::beforeReplot, this, [this] {
    m_cross->setVisible(false);
    m_crossX.reset();
  });

  connect(plot, &QCustomPlot::mouseMove, this,
          [this](QMouseEvent* e) { GraphOnlineMouseMove(e->position().toPoint()); });
  connect(plot, &QCustomPlot::mouseDoubleClick, this, [this](QMouseEvent*) { GraphOnlineDblClick(); });

  PopupMenu = new QMenu(this);
  PopupMenu->setObjectName(QStringLiteral("PopupMenu"));
  for (const auto& row : online_table::kToggles)
    PopupMenu->addAction(m_toggles.value(QString::fromUtf8(row.name)));
  plot->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(plot, &QWidget::customContextMenuRequested, this,
          [this](QPoint at) { PopupMenu->popup(GraphOnline->mapToGlobal(at)); });

  // The chart is redrawn at most ten times a second: its 41 points scroll by a record at a time,
  // and drawing it (axes, texts, ten series) costs far more than a dial's needle.
  m_chartTimer.setSingleShot(true);
  m_chartTimer.setInterval(100);
  // A chart nobody sees is drawn when its page comes up.
  connect(&m_chartTimer, &QTimer::timeout, this, [this] {
    if (GraphOnline->isVisible()) flushChart();
  });
  connect(PageControl, &QTabWidget::currentChanged, this, [this] {
    if (m_chartDirty && GraphOnline->isVisible()) flushChart();
  });
}

void TOnlineForm::setUpAnalyzerChart() {
  QCustomPlot* plot = AnalysOnline;
  plot->setInteractions({});
  plot->legend->setVisible(false);
  plot->setAutoAddPlottableToLegend(false);
  plot->xAxis->setRange(0, kLastPoint);
  plot->yAxis->setRange(-1, 16);
  plot->yAxis->setLabel(QString::fromUtf8(online_text::kChannels));
  auto ticker = QSharedPointer<QCPAxisTickerFixed>::create();
  ticker->setTickStep(2);
  plot->yAxis->setTicker(ticker);
  plot->yAxis->setSubTickLength(3);
  plot->yAxis->grid()->setSubGridVisible(true);
  plot->yAxis->grid()->setSubGridPen(QPen(Qt::gray, 0, Qt::DashDotDotLine));
  plot->yAxis2->setVisible(true);
  plot->yAxis2->setTickLabels(true);
  plot->yAxis2->setRange(0, 256);
  plot->yAxis2->setLabel(QString::fromUtf8(online_text::kAdc));
  setAxisFonts(plot);
  const std::pair<const char*, QColor> channels[] = {
      {"CH1", Qt::red},
      {"CH2", QColor(0, 166, 41)},
      {"CH3", QColor(0, 128, 255)},
      {"CH4", QColor(0, 0, 64)},
      {"CH5", QColor(0, 128, 0)},
      {"CH6", QColor(255, 0, 255)},
      {"CH7", QColor(255, 0, 128)},
      {"CH8", QColor(255, 128, 0)},
  };
  int band = 0;
  for (const auto& [title, color] : channels) {
    DepthGraph* g = makeSeries(plot, plot->yAxis, QString::fromUtf8(title) + QStringLiteral("_A"),
                               QString::fromUtf8(title), color, 2);
    g->setLineStyle(QCPGraph::lsStepLeft);
    m_analyzerSeries.append(g);
    // Each trace's name at the left end of its band, in its colour: the axis alone gives only
    // numbers, and eight bands of steps are hard to tell apart.
    auto* name = new QCPItemText(plot);
    name->setObjectName(QString::fromUtf8(title) + QStringLiteral("_Name"));
    name->setClipToAxisRect(true);
    name->position->setType(QCPItemPosition::ptPlotCoords);
    name->position->setCoords(0.3, 2 * band + 0.5);
    name->setPositionAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    name->setText(QString::fromUtf8(title));
    name->setColor(color == QColor(255, 0, 128) ? QColor(200, 0, 100) : color);
    QFont bold = plot->font();
    bold.setBold(true);
    name->setFont(bold);
    ++band;
  }
  DepthGraph* adc =
      makeSeries(plot, plot->yAxis2, QStringLiteral("ADC"), QStringLiteral("ADC"), Qt::yellow, 1);
  adc->setLineStyle(QCPGraph::lsStepLeft);
  adc->setVisible(false);  // never switched on
}

void TOnlineForm::fillChart() {
  const LiveHistory& h = m_online.history();
  for (const auto& row : online_table::kSeries) {
    const auto& values = h.channel(row.channel);
    QVector<double> v(values.begin(), values.end());
    m_series.value(QString::fromUtf8(row.name))->setData(keys41(), v, true);
  }
  // The bottom axis shows the time of day at each point where the second changes. The texts of
  // the previous fill are reused: the history moved by one point since.
  QHash<double, QString> texts;
  auto ticker = GraphOnline->xAxis->ticker().dynamicCast<QCPAxisTickerText>();
  ticker->clear();
  const auto& stamps = h.channel(HistoryChannel::Timestamp);
  QString before;
  for (std::size_t i = 0; i < kHistoryLength; ++i) {
    QString text = m_timeTexts.value(stamps[i]);
    if (text.isNull()) text = timeOfDay(stamps[i]).toString(longTimeFormat());
    texts.insert(stamps[i], text);
    if (i > 0 && text != before) ticker->addTick(static_cast<double>(i), text);
    before = text;
  }
  m_timeTexts = std::move(texts);
  scheduleChartReplot();
}

void TOnlineForm::scheduleChartReplot() {
  m_chartDirty = true;
  if (!m_chartTimer.isActive()) m_chartTimer.start();
}

void TOnlineForm::flushChart() {
  m_chartTimer.stop();
  if (!m_chartDirty) return;
  m_chartDirty = false;
  applyDepth();
  GraphOnline->replot();
}

void TOnlineForm::toggleSeries(QAction* toggle) {
  const QString stem = toggle->objectName().section(QLatin1Char('_'), 0, 0);
  if (DepthGraph* g = m_series.value(stem + QStringLiteral("_S"))) g->setVisible(toggle->isChecked());
  scheduleChartReplot();
}

void TOnlineForm::ShowPointAExecute() {
  ShowPoint->setChecked(ShowPointA->isChecked());
  const bool shown = ShowPoint->isChecked();
  auto apply = [shown](DepthGraph* g) {
    g->setScatterStyle(shown
                           ? QCPScatterStyle(QCPScatterStyle::ssCircle, g->pen().color(), g->pen().color(), 4)
                           : QCPScatterStyle(QCPScatterStyle::ssNone));
  };
  for (DepthGraph* g : std::as_const(m_series)) apply(g);
  for (DepthGraph* g : std::as_const(m_analyzerSeries)) apply(g);
  scheduleChartReplot();
  AnalysOnline->replot(QCustomPlot::rpQueuedReplot);
}

void TOnlineForm::Graph3DClick() {
  if (Graph3D->isChecked()) hideCrossHair();
  scheduleChartReplot();
}

void TOnlineForm::applyDepth() {
  // Each series on its own plane, the first in front: a depth offset up and to the right.
  const bool depth = Graph3D->isChecked();
  const double step =
      kDepthShare * GraphOnline->axisRect()->width() / static_cast<double>(online_table::kSeries.size());
  int plane = 0;
  for (const auto& row : online_table::kSeries) {
    DepthGraph* g = m_series.value(QString::fromUtf8(row.name));
    g->setDepthOffset(depth ? QPointF(plane * step, -plane * step * 0.87) : QPointF());
    ++plane;
  }
}

void TOnlineForm::GraphOnlineMouseMove(QPoint position) {
  const QRect plotRect = GraphOnline->axisRect()->rect();
  const double v = GraphOnline->xAxis->pixelToCoord(position.x());
  const auto point =
      readoutPoint(v, static_cast<std::size_t>(m_series.value(QStringLiteral("UOZ_S"))->dataCount()));
  if (!point || !(position.y() > plotRect.top() && position.y() < plotRect.bottom()) || !isActiveWindow()) {
    return;
  }
  showReadout(*point);
  const LiveHistory& h = m_online.history();
  const auto whole = [](double x) {
    return x >= 0 && x < 256 ? static_cast<std::uint8_t>(x) : std::uint8_t{0};
  };
  ShowFLAGS(whole(h.value(HistoryChannel::FlagByte, *point)));
  ShowERR(whole(h.value(HistoryChannel::ErrorByte, *point)));  // lamps only: the counters stand still

  if (position.x() > plotRect.left() && position.x() < plotRect.right() && isPaused() &&
      !Graph3D->isChecked()) {
    // One line that follows the mouse: moving it is drawing it anew at the new place.
    m_cross->start->setCoords(position.x(), plotRect.top());
    m_cross->end->setCoords(position.x(), plotRect.bottom());
    m_cross->setVisible(true);
    m_crossX = position.x();
    GraphOnline->layer(QString::fromLatin1(kCrossLayer))->replot();
  }
}

void TOnlineForm::showReadout(std::size_t i) {
  auto at = [this, i](const char* name) {
    const QCPGraph* g = m_series.value(QString::fromUtf8(name));
    return static_cast<int>(i) < g->dataCount() ? g->data()->at(static_cast<int>(i))->value : 0.0;
  };
  ReadoutSeries s;
  s.uoz = at("UOZ_S");
  s.usk = at("USK_S");
  s.rpm = at("RPM_S");
  s.ras = at("RAS_S");
  s.dd = at("DD_S");
  s.plr = at("PLR_S");
  s.tmp = at("TMP_S");
  s.crd = at("CRD_S");
  s.nap = at("NAP_S");
  s.debug = at("Debug");
  const ReadoutNumbers n = readoutNumbers(s);
  const std::pair<const char*, const FixedNumber*> labels[] = {
      {"UOZ_V", &n.uoz}, {"USK_V", &n.usk}, {"RPM_V", &n.rpm}, {"RAS_V", &n.ras}, {"DD_V", &n.dd},
      {"PLR_V", &n.plr}, {"TMP_V", &n.tmp}, {"CRD_V", &n.crd}, {"NAP_V", &n.nap}, {"Debug_V", &n.debug},
  };
  for (const auto& [name, number] : labels)
    m_valueLabels.value(QString::fromUtf8(name))->setText(fixedText(*number));

  const double stamp = m_online.history().value(HistoryChannel::Timestamp, i);
  const LocalDateTime t = fromOleDate(stamp);
  m_valueLabels.value(QStringLiteral("DATE_V"))
      ->setText(stamp == 0 ? QStringLiteral("0")
                           : QLocale().toString(QDate(t.year, t.month, t.day), QLocale::ShortFormat));
  m_valueLabels.value(QStringLiteral("TIME_V"))->setText(timeOfDay(stamp).toString(longTimeFormat()));
}

void TOnlineForm::hideCrossHair() {
  if (!m_crossX) return;
  m_cross->setVisible(false);
  m_crossX.reset();
  GraphOnline->layer(QString::fromLatin1(kCrossLayer))->replot();
}

void TOnlineForm::FormMouseLeave() {
  if (!m_crossX) return;
  hideCrossHair();
  GraphOnline->replot(QCustomPlot::rpQueuedReplot);
}

void TOnlineForm::GraphOnlineDblClick() {
  if (Pause->isEnabled()) PauseAExecute();
}

}  // namespace zelt
