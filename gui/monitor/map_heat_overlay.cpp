/*
 * Draws grey bars under the map editor's curve, one for each rpm point of the shown
 * characteristic, from a shared cell grid given by setGrid. The editor's characteristic list and
 * load-curve spin box, as well as setGrid, all lead to refresh. refresh creates the bars on its
 * first use and reuses them afterwards. It hides them and the right axis when there is no grid or
 * no points. The context-menu action starts out hidden, and this code never shows it.
 */
#include "map_heat_overlay.h"

#include <qcustomplot.h>
#include <QAction>
#include <QComboBox>
#include <QMenu>
#include <QSpinBox>

#include "analysis_captions.h"
#include "maps/UOZForm_f.h"

namespace zelt {

// The form is the QObject parent, so the overlay is deleted along with the form.
MapHeatOverlay::MapHeatOverlay(TUOZForm& form) : QObject(&form), m_form(form), m_plot(form.GraphUOZ) {
  // The editor redraws on these changes first (its own connections are older), then the bars
  // follow.
  connect(form.UOZNum, &QComboBox::currentIndexChanged, this, [this] { refresh(); });
  connect(form.RashNum, &QSpinBox::valueChanged, this, [this] { refresh(); });
  m_switch = new QAction(QString::fromUtf8(analysis_text::kShowOnMapAction), &form);
  m_switch->setObjectName(QStringLiteral("HeatBarsA"));
  m_switch->setCheckable(true);
  m_switch->setVisible(false);
  if (form.PopupUOZ != nullptr) form.PopupUOZ->addAction(m_switch);
}

MapHeatOverlay::~MapHeatOverlay() {
  // QPointer reads null if the form has already deleted the action; deleting null does nothing.
  delete m_switch.data();
  // removePlottable deletes the bars. Both guards cover a plot or bars that are already gone.
  if (m_bars && m_plot) m_plot->removePlottable(m_bars);
}

void MapHeatOverlay::setGrid(std::shared_ptr<const CellGrid> grid) {
  m_grid = std::move(grid);
  refresh();
}

std::vector<double> MapHeatOverlay::shownShares() const {
  std::vector<double> shares;
  // Returns empty when the bars were never created or are hidden.
  if (!m_bars || !m_bars->visible()) return shares;
  for (auto it = m_bars->data()->constBegin(); it != m_bars->data()->constEnd(); ++it)
    shares.push_back(it->value);
  return shares;
}

void MapHeatOverlay::refresh() {
  QCustomPlot* plot = m_plot;
  if (plot == nullptr) return;
  const int characteristic = m_form.characteristic();
  const auto points = cellGridPoints(characteristic);
  if (!m_grid || points.empty()) {
    if (m_bars) {
      m_bars->setVisible(false);
      plot->yAxis2->setVisible(false);
      plot->replot(QCustomPlot::rpQueuedReplot);
    }
    return;
  }
  if (!m_bars) {
    m_bars = new QCPBars(plot->xAxis, plot->yAxis2);
    m_bars->setName(QStringLiteral("VisitShare"));
    m_bars->setLayer(QStringLiteral("grid"));  // under the curves and markers
    m_bars->setWidthType(QCPBars::wtAxisRectRatio);
    m_bars->setWidth(0.018);
    // Grey, apart from every curve's colour and from the compared map's orange.
    m_bars->setPen(QPen(QColor(110, 110, 110)));
    m_bars->setBrush(QColor(150, 150, 150, 120));
    m_bars->removeFromLegend();
  }
  // Only a characteristic with more than one curve reads the load spin box; otherwise curve 1 is
  // used.
  const int curve = cellGridCurves(characteristic) > 1 ? m_form.RashNum->value() : 1;
  const double total = m_grid->totalSeconds();
  const double totalRecords = static_cast<double>(m_grid->totalRecords());
  QVector<double> keys;
  QVector<double> values;
  double top = 0;
  for (std::size_t i = 0; i < points.size(); ++i) {
    const auto& s = m_grid->at(characteristic, curve, static_cast<int>(i));
    // By time; by records when the logs carry no usable time.
    const double share = total > 0          ? s.seconds / total * 100
                         : totalRecords > 0 ? s.records / totalRecords * 100
                                            : 0;
    keys.push_back(points[i]);
    values.push_back(share);
    top = std::max(top, share);
  }
  // The keys are passed as already sorted, in the order of the grid points.
  m_bars->setData(keys, values, true);
  m_bars->setVisible(true);
  plot->yAxis2->setVisible(true);
  plot->yAxis2->setLabel(QString::fromUtf8(analysis_text::kMapShareAxis));
  // Leaves 15 % headroom: a top of 40 gives a range of 0 to 46. All-zero shares get 0 to 1, so the
  // range is never empty.
  plot->yAxis2->setRange(0, top > 0 ? top * 1.15 : 1);
  plot->replot(QCustomPlot::rpQueuedReplot);
}

}  // namespace zelt
