#pragma once

#include <QWidget>
#include <array>
#include <functional>

#include "link/link_observer.h"
#include "monitor/telemetry_record.h"
#include "params/dad_autocalibration.h"
#include "params/param_values.h"
#include "params/params_form_rules.h"

class QAction;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QPushButton;
class QRadioButton;
class QStatusBar;

namespace zelt {

class AppContext;
class LimitedSpinEdit;
class NoLinkMark;
class TOptionsAdd;

// The parameters window: the parameter image in engineering units. The window's values live in
// one `ParamValues` (the model the core packs and unpacks); the controls show it, and every user
// change goes through the core's rules before the controls are shown again.
class TParamsForm : public QWidget, public LinkObserver {
  Q_OBJECT
 public:
  explicit TParamsForm(AppContext& app, QWidget* parent = nullptr);
  ~TParamsForm() override;

  // --- called by other windows ---
  // The window's values into the map image's parameter image (before every write or save).
  void PackEEPROM();
  // The parameter image into the window's values (after a read or a load).
  void UnPackEEPROM();
  // The read after connecting took the controller's parameters into memory: shown, and said.
  void paramsTakenFromController();
  // Every decoded telemetry record, for the pressure sensor auto set-up.
  void autoCalibrHandover(const TelemetryRecord& record);
  void saveState();
  // True while "Автоматическая настройка ДАД" is ticked: the parameter transfer commands stay
  // disabled for as long (the map window's actions may ask).
  [[nodiscard]] bool autoCalibrDADOn() const { return m_state.autoCalibrDAD; }
  // One PNG of this window and one of the extra parameters window.
  void saveScreenshots(const QString& folder);

  // Before a write: when fields hold values outside their ranges (as an image read from a
  // controller may), lists them and asks; true to go on.
  [[nodiscard]] bool confirmOutOfRangeFields();

  // --- link events ---
  void onPackParameters() override;
  void onParametersReceived() override;
  void onConnectedStateEntered() override;
  void onLinkLost() override;
  void onParamsWritten() override;

  // --- the window's values ---
  [[nodiscard]] const ParamValues& values() const { return m_values; }
  [[nodiscard]] LimitedSpinEdit* valueField(ParamField field) const;

  // --- handlers of the buttons ---
  void LoadParams_BClick();
  void SaveParams_BClick();
  void ParamsDop_BClick();

  // Message boxes with one OK button; tests replace it.
  std::function<void(const QString&)> showMessage;
  // A question with OK and Cancel; true for OK. Tests replace it.
  std::function<bool(const QString&)> askQuestion;
  // A list the next `askQuestion` shows behind its details button ("Подробнее": the fields a
  // write will change), set just before it asks; a test's question may ignore it.
  QString questionDetails;
  // Runs the extra parameters window modally; tests replace it to work the window and close it.
  std::function<void(TOptionsAdd&)> runOptionsAdd;

  // --- controls (named as the window's layout names them) ---
  QComboBox* CylCount = nullptr;
  QCheckBox* EnableDT = nullptr;
  QCheckBox* Digital_DT = nullptr;
  QCheckBox* DTHHonCheck = nullptr;  // "Коррекция ХХ c t", the caption of `DTHHon`; not stored
  QCheckBox* RPMHHOn = nullptr;
  QCheckBox* AutoCalibrDAD = nullptr;
  QCheckBox* BuzzTemp = nullptr;
  QCheckBox* BuzzNapr = nullptr;
  QCheckBox* BuzzRPM = nullptr;
  QCheckBox* Ext2Check = nullptr;  // "Внеш. №1"
  QGroupBox* Ext2Group = nullptr;  // "Бензин" / "Газ"
  QRadioButton* Ext2Petrol = nullptr;
  QRadioButton* Ext2Gas = nullptr;
  QCheckBox* Ext1Check = nullptr;  // "Внеш. №2"
  QGroupBox* Ext1Group = nullptr;  // "Кривая 1" / "Кривая 2"
  QRadioButton* Ext1Curve1 = nullptr;
  QRadioButton* Ext1Curve2 = nullptr;
  QPushButton* ParamsDop_B = nullptr;
  QPushButton* LoadParams_B = nullptr;
  QPushButton* SaveParams_B = nullptr;
  // Says when a parameter write has finished.
  QStatusBar* StatusBar = nullptr;
  // "Нет связи" while the controller is not connected.
  NoLinkMark* NoLinkLabel = nullptr;
  QAction* LoadParamsA = nullptr;  // Ctrl+Alt+P while this window is active
  QAction* SaveParamsA = nullptr;  // Ctrl+Alt+W

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  // Layout (ParamsForm_layout.cpp).
  void buildControls();
  QWidget* buildGeneralGroup();
  QWidget* buildCrankGroups();
  QWidget* buildTemperatureGroup();
  QWidget* buildIdleGroup();
  QWidget* buildPressureGroup();
  QWidget* buildBuzzerGroup();
  QWidget* buildExternalGroup();
  QWidget* buildButtons();
  QWidget* buildDebugFields();
  LimitedSpinEdit* makeField(ParamField field);
  void showInputNote(ParamField field, double typed);
  void connectControls();

  // Reactions.
  void CylCountChange(int index);
  void fieldChanged(ParamField field, double value);
  void RPMHHOnClick(bool checked);
  void EnableDTClick(bool checked);
  void Digital_DTClick(bool checked);
  void BuzzTempClick(bool checked);
  void BuzzNaprClick(bool checked);
  void BuzzRPMClick(bool checked);
  void Ext2CheckClick(bool checked);
  void Ext1CheckClick(bool checked);
  void Ext2GroupClick(int index);
  void Ext1GroupClick(int index);
  void AutoCalibrDADClick(bool checked);
  // Colours a field and gives it the range as its tip when its value lies outside the range.
  void markRange(ParamField field);
  void followOptions();

  // Shows the model in the controls (no reaction runs) and applies the enabling rules.
  void showValues();
  void applyEnabling();
  void applyWriteEnabling();

  AppContext& m_app;
  ParamValues m_values;
  ParamsFormState m_state;
  DadAutoCalibration m_dad;
  std::array<LimitedSpinEdit*, 21> m_fields{};
};

}  // namespace zelt
