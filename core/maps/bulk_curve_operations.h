#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "maps/calibration_set.h"
#include "maps/curve_rebuild.h"

namespace zelt {

// The bulk operations window's own integer clamp range of a characteristic.
struct BulkLimits {
  int lower = 0;
  int upper = 0;
  bool operator==(const BulkLimits&) const = default;
};
[[nodiscard]] BulkLimits bulkLimits(int characteristic);

// Positions every bulk operation touches: 27 − hidden top points for the load
// characteristics, 18 for the start and idle curves, 16 for temperature and dwell.
[[nodiscard]] int bulkPointCount(int characteristic, int hiddenTopPoints);

struct ValueRange {
  double min = 0;
  double max = 0;
  bool operator==(const ValueRange&) const = default;
};

// One curve copied by "Копировать" and put back by "Вставить". It outlives the window: its
// owner keeps it for the whole run.
struct CurveBuffer {
  std::array<double, kPointCount> values{};
};

// State and curve operations of the bulk operations window. Every operation writes into the
// calibration set at once; there is no undo. Operations whose control would be disabled do
// nothing. The questions before clearing and rebuilding are asked by the window, which passes
// the answer in.
class BulkCurveOperations {
 public:
  BulkCurveOperations(CalibrationSet& set, CurveBuffer& buffer, int editorCharacteristic,
                      int hiddenTopPoints);

  // `UOZNum`. Choosing "Холостой ход", "Температура" or "Накопление" unticks every load curve.
  [[nodiscard]] int characteristic() const { return m_characteristic; }
  void setCharacteristic(int characteristic);
  [[nodiscard]] int pointCount() const { return m_pointCount; }
  [[nodiscard]] BulkLimits limits() const { return m_limits; }

  // The check list `RashListBox` with "Выбрать все" and "Снять все".
  [[nodiscard]] bool listEnabled() const;
  [[nodiscard]] bool ticked(int loadCurve) const;
  void setTicked(int loadCurve, bool ticked);
  void selectAll();
  void selectNone();
  [[nodiscard]] int tickedCount() const;
  [[nodiscard]] const LoadCurveTicks& ticks() const { return m_ticks; }

  // Enabled state of the controls; it follows every change of ticks and characteristic.
  [[nodiscard]] bool changeEnabled() const;  // "Изменить на ", "Установить на ", their fields
  [[nodiscard]] bool clearSelectedEnabled() const;  // also the auto rebuild and the copy target list
  [[nodiscard]] bool autoBuildEnabled() const { return clearSelectedEnabled(); }
  [[nodiscard]] bool copyTargetEnabled() const { return clearSelectedEnabled(); }
  [[nodiscard]] bool copyToEnabled() const;

  // Ranges of the two spin fields: −upper..+upper for the add field, lower..upper for the set
  // field. Values given to the operations are held within them, as the fields would.
  [[nodiscard]] ValueRange changeRange() const;
  [[nodiscard]] ValueRange setRange() const;

  // "Изменить на ": adds the value to every touched position, then clamps into the limits.
  void changeBy(double value);
  // "Установить на ": sets every touched position, then clamps.
  void setTo(double value);

  // `RashCopyToValue` (−1: none chosen) and "Копировать в": the ticked curves go, unclamped,
  // into the same load curves of the target characteristic.
  [[nodiscard]] int copyTarget() const { return m_copyTarget; }
  void setCopyTarget(int loadCharacteristic);
  void copyTo();

  // "Очистить выбранные расходы" after its question was answered.
  void clearSelected(bool confirmed);
  // "Автоматически построить по базовым" after "Вы уверены?" was answered; the messages to
  // show, in order.
  [[nodiscard]] std::vector<std::string> autoBuild(bool confirmed);
  // "Очистить все характеристики" after "Очистить графики?" was answered. Either way every tick
  // is removed afterwards and the characteristic shown before is selected again.
  void clearAll(bool confirmed);

  // The context menu of the list: the item under the mouse (0..15, or −1 for none).
  void setClipboardItem(int item);
  [[nodiscard]] int clipboardItem() const { return m_clipboardItem; }
  void copyToBuffer();     // "Копировать"
  void pasteFromBuffer();  // "Вставить", unclamped
  // "Просмотреть буфер": the first point count values with one decimal, separated by ";";
  // nothing when no item is under the mouse.
  [[nodiscard]] std::optional<std::string> bufferText(char decimalSeparator) const;

 private:
  template <typename Change>
  void changeTouchedCurves(Change change);
  [[nodiscard]] double clampToLimits(double value) const;
  [[nodiscard]] int clipboardSlot() const;

  CalibrationSet& m_set;
  CurveBuffer& m_buffer;
  int m_hiddenTopPoints;
  int m_characteristic = 0;
  int m_pointCount = 0;
  BulkLimits m_limits;
  LoadCurveTicks m_ticks{};
  int m_copyTarget = -1;
  int m_clipboardItem = -1;
};

}  // namespace zelt
