#pragma once

#include <QDialog>
#include <array>

#include "params/options_add.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QTimer;

namespace zelt {

class AppContext;
class LimitedSpinEdit;

// The extra parameters window: seven switches and the three configurable outputs (idle valve,
// power output, DH4 as an output). Created anew for each opening; it reads the parameter image
// when it is created and writes it back whenever it closes (there is no cancel).
class TOptionsAdd : public QDialog {
  Q_OBJECT
 public:
  explicit TOptionsAdd(AppContext& app, QWidget* parent = nullptr);

  [[nodiscard]] const OptionsAddModel& model() const { return m_model; }
  // One PNG of the window as it stands.
  void saveScreenshots(const QString& folder);

  // --- controls ---
  QCheckBox* ManySpark = nullptr;
  QCheckBox* StatSpark = nullptr;
  QCheckBox* EndInverse = nullptr;
  QCheckBox* EnableV = nullptr;
  QCheckBox* InvertDUI = nullptr;
  QCheckBox* InvertDNO = nullptr;
  QCheckBox* Mode36_1 = nullptr;

  // Says that closing (the button, Esc, the title bar) stores what the window shows.
  QLabel* StoreNote = nullptr;
  QPushButton* CloseB = nullptr;
  // Says why a typed threshold was not taken as typed (cropped to its signal's limits).
  QLabel* InputNote = nullptr;

  QCheckBox* EPHHMode = nullptr;
  QComboBox* EPHHName = nullptr;
  LimitedSpinEdit* EPHHOn = nullptr;
  LimitedSpinEdit* EPHHOff = nullptr;
  QLabel* EPHHOffLabel = nullptr;

  QCheckBox* AUXMode = nullptr;
  QComboBox* AUXName = nullptr;
  LimitedSpinEdit* AUXData = nullptr;
  QComboBox* AUXActive = nullptr;

  QCheckBox* DH4Mode = nullptr;
  QComboBox* DH4Name = nullptr;
  LimitedSpinEdit* DH4Data = nullptr;
  QComboBox* DH4Active = nullptr;

 public Q_SLOTS:
  // Closing by any way (the window's close box, Esc) stores the values into the image.
  void done(int result) override;

 private:
  void buildControls();
  QWidget* buildSwitches();
  QWidget* buildIdleValvePanel();
  QWidget* buildPowerPanel();
  QWidget* buildDh4Panel();
  void connectControls();
  // Shows the model: boxes, lists, values, limits, the label of `EPHHOff`, the enabling.
  void showModel();
  // A typed threshold cropped on leaving its field: the range, below the panels and beside the field.
  void showInputNote(LimitedSpinEdit* field, double typed);
  // The signal the field's threshold is stored for, from its panel's list.
  [[nodiscard]] std::optional<OutputSignal> thresholdSignal(const LimitedSpinEdit* field) const;

  AppContext& m_app;
  OptionsAddModel m_model;
  std::array<QCheckBox*, 7> m_switches{};
  QTimer* m_noteTimer = nullptr;  // takes the note away, as a status line does
};

}  // namespace zelt
