/*
 * Carries out the bulk operations window's edits on a CalibrationSet: shifting, setting, copying,
 * clearing and rebuilding whole curves, plus a one-curve clipboard. The object keeps the shown
 * characteristic, the point count and clamp limits derived from it, and 16 load-curve ticks.
 * setCharacteristic is the one place those derived values are refreshed. With the list enabled,
 * edits go to every ticked curve; otherwise they go to the characteristic's single slot. Each edit
 * writes straight into the set through setValue, clamped to the limits except for copies and
 * pastes.
 */
#include "maps/bulk_curve_operations.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "maps/characteristic_profile.h"
#include "text/maps_texts.h"

namespace zelt {

// Characteristic 5 is held to 0..35 and 7 to 1..50; every other number, even one outside 0..7,
// gets 0..60.
BulkLimits bulkLimits(int characteristic) {
  switch (characteristic) {
    case 5: return {0, 35};
    case 7: return {1, 50};
    default: return {0, 60};
  }
}

// The load characteristics lose their hidden top points, e.g. 2 hidden gives 25; 4 and 5 use 18
// points and the rest 16.
int bulkPointCount(int characteristic, int hiddenTopPoints) {
  if (isLoadCharacteristic(characteristic)) {
    return kPointCount - std::clamp(hiddenTopPoints, 0, kMaxHiddenTopPoints);
  }
  return characteristic == 4 || characteristic == 5 ? 18 : 16;
}

BulkCurveOperations::BulkCurveOperations(CalibrationSet& set, CurveBuffer& buffer, int editorCharacteristic,
                                         int hiddenTopPoints)
    : m_set(set), m_buffer(buffer), m_hiddenTopPoints(std::clamp(hiddenTopPoints, 0, kMaxHiddenTopPoints)) {
  // Clamped first because setCharacteristic ignores out-of-range numbers, which would leave the
  // point count and limits at zero.
  setCharacteristic(std::clamp(editorCharacteristic, 0, kCharacteristicCount - 1));
}

void BulkCurveOperations::setCharacteristic(int characteristic) {
  if (characteristic < 0 || characteristic >= kCharacteristicCount) {
    return;
  }
  m_characteristic = characteristic;
  // Only from 5 up are the ticks dropped; switching to 4 and back keeps them.
  if (characteristic >= 5) {
    m_ticks.fill(false);
  }
  // These two are recomputed only here, so every later operation uses the values of the current
  // characteristic.
  m_pointCount = bulkPointCount(characteristic, m_hiddenTopPoints);
  m_limits = bulkLimits(characteristic);
}

bool BulkCurveOperations::listEnabled() const {
  return isLoadCharacteristic(m_characteristic);
}

bool BulkCurveOperations::ticked(int loadCurve) const {
  // Load curves 1..16 map to array indices 0..15; any other number reads as unticked.
  return loadCurve >= 1 && loadCurve <= 16 && m_ticks[static_cast<std::size_t>(loadCurve - 1)];
}

void BulkCurveOperations::setTicked(int loadCurve, bool ticked) {
  if (listEnabled() && loadCurve >= 1 && loadCurve <= 16) {
    m_ticks[static_cast<std::size_t>(loadCurve - 1)] = ticked;
  }
}

void BulkCurveOperations::selectAll() {
  if (listEnabled()) m_ticks.fill(true);
}

void BulkCurveOperations::selectNone() {
  if (listEnabled()) m_ticks.fill(false);
}

int BulkCurveOperations::tickedCount() const {
  return static_cast<int>(std::count(m_ticks.begin(), m_ticks.end(), true));
}

bool BulkCurveOperations::changeEnabled() const {
  // Without the list there is nothing to tick, so the add and set fields stay usable on the
  // characteristic's single curve.
  return tickedCount() > 0 || !listEnabled();
}

bool BulkCurveOperations::clearSelectedEnabled() const {
  return tickedCount() > 0 && listEnabled();
}

bool BulkCurveOperations::copyToEnabled() const {
  // A target of −1 means none chosen, so copying also needs a valid target.
  return clearSelectedEnabled() && m_copyTarget >= 0;
}

ValueRange BulkCurveOperations::changeRange() const {
  // Symmetric about zero: for characteristic 7 (upper 50) the add field spans −50..50.
  return {-static_cast<double>(m_limits.upper), static_cast<double>(m_limits.upper)};
}

ValueRange BulkCurveOperations::setRange() const {
  return {static_cast<double>(m_limits.lower), static_cast<double>(m_limits.upper)};
}

double BulkCurveOperations::clampToLimits(double value) const {
  // NaN fails every comparison, so it is tested explicitly and mapped to the lower limit.
  if (std::isnan(value) || value < m_limits.lower) {
    value = m_limits.lower;
  }
  if (value > m_limits.upper) {
    value = m_limits.upper;
  }
  return value;
}

template <typename Change>
void BulkCurveOperations::changeTouchedCurves(Change change) {
  // Each touched position is transformed, then clamped; e.g. with limits 0..60, 55 plus 10 gives
  // 60.
  auto changeSlot = [&](int slot) {
    for (int p = 0; p < m_pointCount; ++p) {
      m_set.setValue(slot, p, clampToLimits(change(m_set.value(slot, p))));
    }
  };
  // The ticks are ignored here; slotOf ignores the curve number for 4..7, so passing 1 picks the
  // characteristic's own slot.
  if (!listEnabled()) {
    changeSlot(CalibrationSet::slotOf(m_characteristic, 1));
    return;
  }
  for (int n = 1; n <= 16; ++n) {
    if (ticked(n)) {
      changeSlot(CalibrationSet::slotOf(m_characteristic, n));
    }
  }
}

void BulkCurveOperations::changeBy(double value) {
  if (!changeEnabled() || std::isnan(value)) {
    return;
  }
  const ValueRange range = changeRange();
  // The amount is held to the add field's range first, and each sum is clamped again to the
  // limits.
  value = std::clamp(value, range.min, range.max);
  changeTouchedCurves([value](double old) { return old + value; });
}

void BulkCurveOperations::setTo(double value) {
  if (!changeEnabled() || std::isnan(value)) {
    return;
  }
  const ValueRange range = setRange();
  value = std::clamp(value, range.min, range.max);
  changeTouchedCurves([value](double) { return value; });
}

void BulkCurveOperations::setCopyTarget(int loadCharacteristic) {
  m_copyTarget = isLoadCharacteristic(loadCharacteristic) ? loadCharacteristic : -1;
}

void BulkCurveOperations::copyTo() {
  if (!copyToEnabled()) {
    return;
  }
  // Values go across unclamped and only over the first point-count positions, so the target's
  // hidden top points keep what they had.
  for (int n = 1; n <= 16; ++n) {
    if (!ticked(n)) {
      continue;
    }
    const int from = CalibrationSet::slotOf(m_characteristic, n);
    const int to = CalibrationSet::slotOf(m_copyTarget, n);
    for (int p = 0; p < m_pointCount; ++p) {
      m_set.setValue(to, p, m_set.value(from, p));
    }
  }
}

void BulkCurveOperations::clearSelected(bool confirmed) {
  if (confirmed && clearSelectedEnabled()) {
    changeTouchedCurves([](double) { return 0.0; });
  }
}

std::vector<std::string> BulkCurveOperations::autoBuild(bool confirmed) {
  std::vector<std::string> messages;
  if (!confirmed || !autoBuildEnabled()) {
    return messages;
  }
  // A true result from the rebuild adds the end-curves warning ahead of the completion text.
  if (rebuildFromBaseCurves(m_set, m_characteristic, m_ticks, m_pointCount)) {
    messages.emplace_back(kAutoBuildEndCurvesWarning);
  }
  messages.emplace_back(kAutoBuildDoneText);
  return messages;
}

void BulkCurveOperations::clearAll(bool confirmed) {
  const int shownBefore = m_characteristic;
  if (confirmed) {
    // Each characteristic is selected in turn so its own point count and limits apply; the zero is
    // clamped too, so characteristic 7 (lower limit 1) is cleared to 1.
    for (int c = 0; c < kCharacteristicCount; ++c) {
      setCharacteristic(c);
      m_ticks.fill(true);
      changeTouchedCurves([](double) { return 0.0; });
    }
  }
  // Runs even when not confirmed; restoring the earlier characteristic brings its point count and
  // limits back.
  m_ticks.fill(false);
  setCharacteristic(shownBefore);
}

void BulkCurveOperations::setClipboardItem(int item) {
  m_clipboardItem = (item >= 0 && item < 16) ? item : -1;
}

int BulkCurveOperations::clipboardSlot() const {
  // The list, and with it its context menu, only works for the load characteristics.
  if (m_clipboardItem < 0 || !listEnabled()) {
    return -1;
  }
  // Menu item 0..15 maps to load curve 1..16.
  return CalibrationSet::slotOf(m_characteristic, m_clipboardItem + 1);
}

void BulkCurveOperations::copyToBuffer() {
  const int slot = clipboardSlot();
  if (slot < 0) {
    return;
  }
  for (int p = 0; p < m_pointCount; ++p) {
    // Only the first point-count entries are overwritten; later entries keep whatever an earlier
    // copy left.
    m_buffer.values[static_cast<std::size_t>(p)] = m_set.value(slot, p);
  }
}

void BulkCurveOperations::pasteFromBuffer() {
  const int slot = clipboardSlot();
  if (slot < 0) {
    return;
  }
  for (int p = 0; p < m_pointCount; ++p) {
    // The buffer goes in unclamped, over the first point-count positions of the curve under the
    // mouse.
    m_set.setValue(slot, p, m_buffer.values[static_cast<std::size_t>(p)]);
  }
}

std::optional<std::string> BulkCurveOperations::bufferText(char decimalSeparator) const {
  // An item must be under the mouse even though only the buffer is shown, not that curve.
  if (clipboardSlot() < 0) {
    return std::nullopt;
  }
  std::string text;
  for (int p = 0; p < m_pointCount; ++p) {
    if (p > 0) {
      text.push_back(';');
    }
    // to_chars ignores the process locale, which a GUI toolkit may have changed.
    char digits[330];  // room for the largest double in fixed notation
    // Fixed notation with one decimal: 12.34 becomes "12.3", and "12,3" with ',' as the separator.
    const auto written =
        std::to_chars(std::begin(digits), std::end(digits), m_buffer.values[static_cast<std::size_t>(p)],
                      std::chars_format::fixed, 1);
    // On failure the number comes out empty, while its ';' separator is still written.
    std::string number(digits, written.ec == std::errc{} ? written.ptr : digits);
    std::replace(number.begin(), number.end(), '.', decimalSeparator);
    text += number;
  }
  return text;
}

}  // namespace zelt
