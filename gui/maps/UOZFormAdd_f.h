#pragma once

#include <QDialog>

#include "maps/bulk_curve_operations.h"
#include "maps/file_info_editor.h"
#include "maps_dialogs.h"

class QAction;
class QComboBox;
class QDoubleSpinBox;
class QGroupBox;
class QLineEdit;
class QListWidget;
class QMenu;
class QPlainTextEdit;
class QPushButton;

namespace zelt {

class AppContext;

// The bulk operations window: whole curves shifted, set, copied, cleared or rebuilt from the
// base curves around them, one curve through the curve buffer, and the file info of the map.
// Every operation writes into the calibration set at once. Created for each opening, modal;
// closing it shows its characteristic in the editor.
class TUOZFormAdd : public QDialog {
  Q_OBJECT
 public:
  TUOZFormAdd(AppContext& app, int editorCharacteristic, int hiddenTopPoints, QWidget* parent = nullptr);

  [[nodiscard]] int characteristic() const { return m_ops.characteristic(); }
  [[nodiscard]] const BulkCurveOperations& operations() const { return m_ops; }
  // The list's context menu as the mouse opens it at `pos` (in the list's viewport).
  void RashListBoxContextMenu(const QPoint& pos);
  void saveScreenshots(const QString& folder);

  void done(int result) override;

  MapsDialogs dialogs;

  QComboBox* UOZNum = nullptr;
  QListWidget* RashListBox = nullptr;
  QPushButton* RashSelectAll = nullptr;
  QPushButton* RashNoAll = nullptr;
  QGroupBox* ActionsBox = nullptr;
  QPushButton* RashChangeOn = nullptr;
  QDoubleSpinBox* RashChangeOnValue = nullptr;
  QPushButton* RashSetOn = nullptr;
  QDoubleSpinBox* RashSetOnValue = nullptr;
  QPushButton* RashCopyTo = nullptr;
  QComboBox* RashCopyToValue = nullptr;
  QPushButton* RashAutoBuild = nullptr;
  QPushButton* UOZSelectClear = nullptr;
  QPushButton* UOZAllClear = nullptr;
  QLineEdit* Autor = nullptr;
  QComboBox* Avto = nullptr;
  QComboBox* EngineVl = nullptr;
  QPlainTextEdit* Prim = nullptr;
  QLineEdit* Pass = nullptr;
  QPushButton* SaveDataAdd = nullptr;
  QMenu* RashListMenu = nullptr;
  QAction* BufferCopyA = nullptr;
  QAction* BufferPasteA = nullptr;
  QAction* BufferShowA = nullptr;

 private:
  void buildLayout();
  void connectControls();
  void fillFileInfo();
  void updateControls();
  void UOZNumChange(int index);
  void RashAutoBuildClick();
  void UOZSelectClearClick();
  void UOZAllClearClick();
  void BufferShowClick();
  void AutorEdited(const QString& text);
  void PrimChanged();
  void SaveDataAddClick();

  AppContext& m_app;
  BulkCurveOperations m_ops;
  FileInfoEditor m_info;
};

}  // namespace zelt
