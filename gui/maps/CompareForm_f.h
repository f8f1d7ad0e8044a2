#pragma once

#include <QString>
#include <QWidget>
#include <optional>

#include "maps/map_diff.h"
#include "maps/map_image.h"
#include "maps_dialogs.h"

class QLabel;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace zelt {

class AppContext;
class TUOZForm;

// The comparison of the map in memory with another map: a map file, a backup of the
// controller's curves or the controller's curves as last read in this run. Lists every point
// and parameter field that differs, grouped by characteristic; the map window draws the other
// map's curve beside its own. The other map's values can be taken for a point, a curve or a
// characteristic, each as one step of the history. A file is read in the background, so the
// map window stays responsive while it opens.
class TCompareForm : public QWidget {
  Q_OBJECT
 public:
  TCompareForm(AppContext& app, TUOZForm& form);
  ~TCompareForm() override;

  // Starts reading a map file; the difference shows when it is read.
  void compareWithFile(const QString& path);
  void compareWithMap(const MapImage& map, bool hasParams, const QString& name);
  // A parameter image alone (a parameter backup): only the parameter fields are compared.
  void compareWithParams(const ParamImage& params, const QString& name);
  // Chooses and compares: a map file, a backup from the data folder, the controller's curves.
  void chooseFile();
  void chooseBackup();
  void chooseController();

  [[nodiscard]] const std::optional<MapImage>& other() const { return m_other; }
  [[nodiscard]] bool reading() const { return m_reading; }
  [[nodiscard]] const MapDifference& difference() const { return m_diff; }
  // Compares again after the map in memory changed.
  void refresh();
  // The selected row's target: the point, curve or characteristic it names.
  void takePoint();
  void takeCurve();
  void takeCharacteristic();

  MapsDialogs dialogs;

  QPushButton* FileB = nullptr;
  QPushButton* BackupB = nullptr;
  QPushButton* ControllerB = nullptr;
  QLabel* OtherName = nullptr;
  QTreeWidget* DiffTree = nullptr;
  QPushButton* TakePointB = nullptr;
  QPushButton* TakeCurveB = nullptr;
  QPushButton* TakeCharacteristicB = nullptr;

 Q_SIGNALS:
  // A difference is shown (after a file was read) or the comparison ended.
  void compared();

 protected:
  void hideEvent(QHideEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void buildLayout();
  void fillTree();
  void updateButtons();
  void selectionChanged();
  [[nodiscard]] const CurvePointDifference* selectedPoint() const;

  AppContext& m_app;
  TUOZForm& m_form;
  std::optional<MapImage> m_other;
  bool m_otherHasParams = false;
  bool m_otherHasCurves = true;
  MapDifference m_diff;
  bool m_reading = false;
  unsigned m_request = 0;  // a newer request makes the answer of an older one stale
};

}  // namespace zelt
