#pragma once

#include <QImage>
#include <QWidget>
#include <optional>
#include <utility>

#include "maps/map_table.h"

#include <QSurfaceDataProxy>

class QLabel;

namespace zelt {

class UOZSurfaceGraph;

// Why a 3-D graph cannot be drawn here (an empty text: it can). Platforms without a screen and
// systems without a working OpenGL context cannot show one; asking Qt's 3-D module to draw there
// would end the program.
[[nodiscard]] QString surfaceUnavailableReason();

// The rows of a surface for a table: x the grid (engine speed), z the load curve, y the value.
// A single curve is drawn as a ribbon of two equal rows. The caller owns the array.
[[nodiscard]] QSurfaceDataArray* surfaceRows(const MapTable& table, std::optional<CellRect> block = std::nullopt);

// The place of the 3-D surface of a characteristic: the surface itself where OpenGL works,
// otherwise a line saying why there is none.
class UOZSurfaceView : public QWidget {
  Q_OBJECT
 public:
  explicit UOZSurfaceView(QWidget* parent = nullptr);
  ~UOZSurfaceView() override;

  [[nodiscard]] bool available() const { return m_graph != nullptr; }
  // The text shown in place of the surface; empty while the surface is shown.
  [[nodiscard]] QString reason() const;
  // The surface as drawn now, at the given size (empty without a surface).
  [[nodiscard]] QImage picture(QSize size) const;

  // Draws the table's values with the colour scale from `scale`, the selected block as a grid
  // over it, the current cell chosen and the engine's cell labelled.
  void show(const MapTable& table, std::pair<double, double> scale, CellRect selection,
            std::optional<std::pair<int, int>> current, std::optional<std::pair<int, int>> live);

 Q_SIGNALS:
  // A point of the surface was clicked: its row and column in the table.
  void cellClicked(int row, int column);

 private:
  UOZSurfaceGraph* m_graph = nullptr;
  QLabel* m_reason = nullptr;
};

}  // namespace zelt
