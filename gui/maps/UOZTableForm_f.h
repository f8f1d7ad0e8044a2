#pragma once

#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

#include "analysis/cell_grid.h"
#include "maps/map_table.h"
#include "monitor/telemetry_record.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSplitter;
class QTableView;

namespace zelt {

class AppContext;
class TUOZForm;
class UOZSurfaceView;
class UOZTableModel;

// "Таблица УОЗ": the characteristic shown in the map window as a table of load curves over
// engine speeds and as a 3-D surface. Every change is one step of the map's history, made
// through the core's table operations; the map window's editor, the table and the surface show
// the same curve, cell and values.
class TUOZTableForm : public QWidget {
  Q_OBJECT
 public:
  TUOZTableForm(AppContext& app, TUOZForm& form, QWidget* parent = nullptr);
  ~TUOZTableForm() override;

  // The map window changed its curve, its point or the values: the table follows.
  void followEditor();
  // A telemetry or playback record: the engine's cell is outlined.
  void showLiveCell(const TelemetryRecord& record);
  // The log analysis whose time shares the cells can show (null: none).
  void setVisits(std::shared_ptr<const CellGrid> grid);

  // The selected block (the current cell when nothing is selected).
  [[nodiscard]] CellRect selection() const;
  void selectBlock(CellRect block);
  // An operation on the selection with the argument field's value; false when refused.
  bool runOperation(TableOperation operation);
  // Puts spreadsheet text into the selection; false when refused (nothing changed).
  bool pasteText(const QString& text);
  [[nodiscard]] QString copyText() const;
  [[nodiscard]] UOZTableModel& model() { return *m_model; }
  // A picture of the window (table and surface) for the README's tour.
  void saveScreenshot(const QString& path);

  QTableView* Table = nullptr;
  QLineEdit* ArgumentEdit = nullptr;
  QComboBox* CellContentBox = nullptr;
  QPushButton* SetToB = nullptr;
  QPushButton* AddB = nullptr;
  QPushButton* SubtractB = nullptr;
  QPushButton* PercentB = nullptr;
  QPushButton* InterpolateRowsB = nullptr;
  QPushButton* InterpolateColumnsB = nullptr;
  QPushButton* InterpolateBothB = nullptr;
  QPushButton* SmoothB = nullptr;
  QPushButton* CopyB = nullptr;
  QPushButton* PasteB = nullptr;
  // What the last edit clamped, or why it was refused.
  QLabel* MessageLabel = nullptr;
  UOZSurfaceView* Surface = nullptr;

 protected:
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void buildLayout();
  bool edit(const QString& step, const std::function<TableEdit(MapTable&)>& operation);
  bool typeValue(int row, int column, const QString& text);
  void showMessage(const QString& text, bool error);
  void currentCellChanged();
  void redrawSurface();
  void scheduleSurface();

  AppContext& m_app;
  TUOZForm& m_form;
  UOZTableModel* m_model = nullptr;
  QSplitter* m_splitter = nullptr;
  std::shared_ptr<const CellGrid> m_visits;
  bool m_following = false;  // the table is being set from the editor: no echo back
  bool m_surfaceQueued = false;
};

}  // namespace zelt
