#pragma once

#include <QStringList>
#include <QWidget>
#include <memory>
#include <optional>

#include "analysis/cell_grid.h"

namespace zelt {

// Which figure of a cell colours the grid.
enum class CellFigure { Seconds, Records, MeanAdvance, AdvanceSpread, Deviation, AdvanceLimited };

// The whole grid of one characteristic at once: the rpm points across, the load curves up (16 at
// the top), each visited cell coloured by the chosen figure, cells never visited left white and
// crossed. The cell under the mouse is announced, a click on a cell too.
class CellGridView : public QWidget {
  Q_OBJECT
 public:
  explicit CellGridView(QWidget* parent = nullptr);

  void setGrid(std::shared_ptr<const CellGrid> grid);
  void setCharacteristic(int characteristic);
  void setFigure(CellFigure figure);
  [[nodiscard]] int characteristic() const { return m_characteristic; }
  // The cell under the mouse, none while the mouse is off the cells.
  [[nodiscard]] std::optional<CellIndex> hoveredCell() const { return m_hover; }
  // The cell at a point of the widget, none outside the cells.
  [[nodiscard]] std::optional<CellIndex> cellAt(const QPoint& pos) const;
  // The centre of a cell, for tests.
  [[nodiscard]] QPoint cellCentre(const CellIndex& cell) const;
  [[nodiscard]] QSize sizeHint() const override { return {840, 440}; }
  // The titles of the axes (across, up) and the legend's labels (top to bottom) as drawn, for
  // tests; no labels while nothing of this characteristic was visited.
  [[nodiscard]] QStringList axisTitles() const;
  [[nodiscard]] QStringList legendLabels() const;

 Q_SIGNALS:
  void cellHovered(const zelt::CellIndex& cell);
  void cellClicked(const zelt::CellIndex& cell);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  [[nodiscard]] QRect cellsRect() const;
  [[nodiscard]] int points() const;
  [[nodiscard]] int curves() const;
  // The figure of a cell and the colour-scale ends over the visited cells.
  [[nodiscard]] double figureOf(const CellStats& s) const;
  struct Scale {
    bool any = false;        // a visited cell of this characteristic
    bool diverging = false;  // below / on / above the map
    double lo = 0;
    double hi = 0;
    double base = 0;    // the colour scale's low end (one-sided scales)
    double extent = 0;  // the diverging scale's half width
    [[nodiscard]] QColor colour(double v) const;
  };
  [[nodiscard]] Scale scale() const;
  void paintLegend(QPainter& p, const QRect& area, const Scale& s) const;

  std::shared_ptr<const CellGrid> m_grid;
  int m_characteristic = 0;
  CellFigure m_figure = CellFigure::Seconds;
  std::optional<CellIndex> m_hover;
  std::optional<QPoint> m_mouse;  // where the mouse is over the widget
};

}  // namespace zelt
