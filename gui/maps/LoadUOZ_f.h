#pragma once

#include <QDialog>
#include <QString>

#include "maps/map_load_window.h"
#include "maps_dialogs.h"

class QCheckBox;
class QComboBox;
class QListWidget;
class QPushButton;

namespace zelt {

class AppContext;

// The selective loading window: which load curves, single curves and whether the system
// parameters are taken from a map file (.zfd, .z5u or .kvz). Created for one file, shown
// modally; "Загрузить выбранные данные" reads the file into the map, has the parameters
// window unpack a replaced parameter image, shows the loaded characteristic in the editor
// and closes. The repository opens it the same way for a downloaded map.
class TLoadUOZ : public QDialog {
  Q_OBJECT
 public:
  TLoadUOZ(AppContext& app, const QString& fileName, QWidget* parent = nullptr);

  [[nodiscard]] const MapLoadWindow& state() const { return m_state; }
  void saveScreenshots(const QString& folder);

  MapsDialogs dialogs;
  // What the user knows the map by, named before a write to the controller (the file's name
  // unless the opener says otherwise).
  QString sourceName;
  // The name of the load in the map's history; empty: "Загрузка из файла" and the file name.
  QString historyText;

  QComboBox* UOZNum = nullptr;
  QListWidget* RashListBox = nullptr;
  QPushButton* SelectAllB = nullptr;
  QPushButton* SelectNoneB = nullptr;
  QCheckBox* LoadPusk = nullptr;
  QCheckBox* LoadHH = nullptr;
  QCheckBox* LoadTemp = nullptr;
  QCheckBox* LoadCharge = nullptr;
  QCheckBox* ParamSys = nullptr;
  QCheckBox* HARSelect = nullptr;
  QComboBox* UOZNum1 = nullptr;
  QPushButton* LoadB = nullptr;

 private:
  void buildLayout();
  void connectControls();
  void updateControls();
  void LoadBClick();

  AppContext& m_app;
  MapLoadWindow m_state;
};

}  // namespace zelt
