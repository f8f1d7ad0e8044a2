#pragma once

#include <QAbstractTableModel>
#include <QColor>
#include <functional>
#include <memory>
#include <optional>

#include "analysis/cell_grid.h"
#include "maps/map_table.h"

namespace zelt {

// The colour of a value on the scale from the characteristic's smallest to its largest value:
// blue, cyan, green, yellow, red. The table and the surface take the same stops.
[[nodiscard]] QColor tableScaleColour(double t);
inline constexpr double kScaleStops[5] = {0, 0.25, 0.5, 0.75, 1};
[[nodiscard]] QColor tableScaleStopColour(int stop);

// What the cells show besides (or instead of) the value.
enum class CellContent { Value, Share, Both };

// A characteristic of the calibration set as rows of load curves over the shown points. The
// model reads the set directly; the window tells it when the set changed. Typed values go to
// `typed`, which makes a step of the map's history of them.
class UOZTableModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  explicit UOZTableModel(CalibrationSet& set, QObject* parent = nullptr);

  // Shows another characteristic or another number of hidden top points.
  void show(int characteristic, int hiddenTopPoints);
  // The values changed: the colour scale is taken again and every cell redrawn.
  void valuesChanged();
  void setLiveCell(std::optional<std::pair<int, int>> cell);
  [[nodiscard]] std::optional<std::pair<int, int>> liveCell() const { return m_live; }
  void setVisits(std::shared_ptr<const CellGrid> grid, CellContent content);
  // The share of the analysed time in a cell (per cent), if an analysis gives one.
  [[nodiscard]] std::optional<double> share(int row, int column) const;

  [[nodiscard]] MapTable& table() { return *m_table; }
  [[nodiscard]] const MapTable& table() const { return *m_table; }
  [[nodiscard]] std::pair<double, double> scale() const { return m_scale; }
  [[nodiscard]] QColor cellColour(double value) const;

  std::function<bool(int row, int column, const QString& text)> typed;
  char decimalSeparator = '.';

  [[nodiscard]] int rowCount(const QModelIndex& parent = {}) const override;
  [[nodiscard]] int columnCount(const QModelIndex& parent = {}) const override;
  [[nodiscard]] QVariant data(const QModelIndex& index, int role) const override;
  [[nodiscard]] QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  [[nodiscard]] Qt::ItemFlags flags(const QModelIndex& index) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role) override;

 private:
  CalibrationSet& m_set;
  std::unique_ptr<MapTable> m_table;
  std::pair<double, double> m_scale{0, 0};
  std::optional<std::pair<int, int>> m_live;
  std::shared_ptr<const CellGrid> m_visits;
  CellContent m_content = CellContent::Value;
};

}  // namespace zelt
