#pragma once

#include <QObject>
#include <QPointer>
#include <memory>

#include "analysis/cell_grid.h"

class QAction;
class QCPBars;
class QCustomPlot;

namespace zelt {

class TUOZForm;

// The visit shares of an analysis drawn under the map editor's curve: one bar per rpm point of
// the shown characteristic and load curve, its height the share of the logs' time spent in that
// cell (right axis, in per cent). It follows the editor's characteristic and load curve.
class MapHeatOverlay : public QObject {
  Q_OBJECT
 public:
  explicit MapHeatOverlay(TUOZForm& form);
  ~MapHeatOverlay() override;

  // Null hides the bars.
  void setGrid(std::shared_ptr<const CellGrid> grid);
  // The map window's own switch for the bars (its context menu), shown while an analysis can
  // give them; the analysis window follows it.
  [[nodiscard]] QAction* switchAction() const { return m_switch; }
  // The bars' heights (per cent) as now drawn, for tests; empty while hidden.
  [[nodiscard]] std::vector<double> shownShares() const;

 private:
  void refresh();

  TUOZForm& m_form;
  QPointer<QCustomPlot> m_plot;
  std::shared_ptr<const CellGrid> m_grid;
  QPointer<QCPBars> m_bars;
  QPointer<QAction> m_switch;
};

}  // namespace zelt
