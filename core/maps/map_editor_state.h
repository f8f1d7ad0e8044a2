#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "maps/calibration_set.h"
#include "maps/characteristic_profile.h"

namespace zelt {

// The beginning of the selected point's read-out `UOZPointData`.
inline constexpr std::string_view kPointDataPrefix = "Значения точки - ";

// A value in half steps of the editor (value = h × 0.5), truncated toward zero. A value that
// is not a finite number gives 0, so a damaged file cannot make the editor misbehave.
[[nodiscard]] int halfStepsOf(double value);

// A decimal number without trailing zeros ("20", "20.5", "-3.5"), with the given separator.
[[nodiscard]] std::string formatDecimal(double value, char decimalSeparator);

// The characteristic the controller uses: start → "Пусковая", idle → "Холостой ход", running
// → the two low bits of the flag byte, anything else → "Бензин 1"; and for the load
// characteristics the load curve of the record (its load value truncated, kept within 1..16).
struct LiveFollowTarget {
  int characteristic = 0;
  std::optional<int> loadCurve;
};
[[nodiscard]] LiveFollowTarget liveFollowTarget(int workMode, int flags, double loadValue);

// The state of the map editor: which curve of the calibration set is shown, the selected
// point, the anchor, the drag and the snapshot that anchored moves start from. The window
// only turns mouse and key events into these calls and draws what the state says; every
// change goes straight into the calibration set.
class MapEditor {
 public:
  explicit MapEditor(CalibrationSet& set);

  // `MaxRPMVisible`: 0..5 hidden top points of the load characteristics. Takes effect at the
  // next change of characteristic.
  void setHiddenTopPoints(int hidden);
  [[nodiscard]] int hiddenTopPoints() const { return m_hidden; }

  // `ShowRashSosedA`: whether a redraw also draws (and clamps) the two neighbour curves.
  void setShowNeighbours(bool on) { m_showNeighbours = on; }
  [[nodiscard]] bool showNeighbours() const { return m_showNeighbours; }

  // `UOZNumChange`: the profile, the load offset, the selection and anchor kept within the new
  // point count, then a redraw.
  void changeCharacteristic(int characteristic);
  // `RashNum` changed (1..16): the load offset follows and the curve is redrawn. Only the
  // load characteristics have load curves; for the others the number is only remembered.
  void setLoadCurve(int loadCurve);
  // `RashChange`: the neighbours (when shown), then the main curve, each clamped into the
  // profile's limits as it is drawn, then the selected point is taken up again.
  void redraw();
  // The calibration set was changed from outside (undo, redo): the shown curve and the selected
  // point are taken up again as they are, without clamping or writing anything.
  void refresh();
  // Selects a point of the shown curve (kept within the point count) without touching its value.
  void select(int position);

  [[nodiscard]] int characteristic() const { return m_characteristic; }
  [[nodiscard]] const CharacteristicProfile& profile() const { return m_profile; }
  [[nodiscard]] int pointCount() const { return m_profile.pointCount; }
  [[nodiscard]] int loadCurve() const { return m_loadCurve; }
  [[nodiscard]] int loadOffset() const { return m_loadOffset; }
  [[nodiscard]] int currentSlot() const { return m_currentSlot; }
  [[nodiscard]] int selectedPoint() const { return m_selected; }
  [[nodiscard]] std::optional<int> anchor() const { return m_anchor; }
  [[nodiscard]] std::optional<int> dragPoint() const { return m_drag; }
  [[nodiscard]] double grabValue() const { return m_grab; }
  [[nodiscard]] const std::array<double, kPointCount>& snapshot() const { return m_snapshot; }

  // The value of a position of the shown curve and the x of a position of its grid.
  [[nodiscard]] double value(int position) const;
  [[nodiscard]] double gridValue(int position) const;
  // Slot of neighbour 0 ("UOZ_NEAR0") or 1 ("UOZ_NEAR1"): the next and the previous load
  // curve, both the second curve for curve 1, both the fifteenth for curve 16, and the shown
  // curve itself for the single curves.
  [[nodiscard]] int neighbourSlot(int which) const;

  // `UOZPointChange`: the selected point takes h × 0.5, clamped. With a ramp and an anchor,
  // the points between anchor and selection follow linearly from the snapshot, so repeated
  // moves never accumulate rounding; the anchor itself never moves.
  void setPointValue(int halfSteps, bool ramp);

  // Left button down on point `hit` (or on no point): the point is selected and grabbed.
  void leftPress(std::optional<int> hit);
  // Move with the left button held: the left-axis value under the cursor. Taken only during a
  // drag and while the value lies within y min − 0.5 and y max + 0.5.
  bool dragTo(double value);
  void release() { m_drag.reset(); }
  // Right button down on point `hit` (or on none): sets the anchor there, or clears it when it
  // is the anchor already or no point was hit. True when the context menu must open (no point).
  [[nodiscard]] bool rightPress(std::optional<int> hit);
  // `TempPointA`: anchor at the selected point, or cleared when it is there already.
  void toggleAnchor();

  // `PointRightA`, `PointLeftA`: select and grab the next or previous point.
  void selectNext();
  void selectPrevious();
  // `PointUpA`, `PointDownA`: one step with the ramp; false (nothing changed) at a limit.
  bool raise();
  bool lower();

  // The text of `UOZPointData` for the selected point (UTF-8).
  [[nodiscard]] std::string pointDataText(char decimalSeparator) const;

 private:
  [[nodiscard]] int slotAt(int offset) const { return 16 * m_characteristic + offset; }
  [[nodiscard]] int neighbourOffset(int which) const;
  void clampCurve(int slot);
  void grab();
  void putRamp(int position, double value);
  [[nodiscard]] std::optional<int> pointOrNone(std::optional<int> hit) const;

  CalibrationSet& m_set;
  int m_hidden = 0;
  bool m_showNeighbours = false;
  int m_characteristic = 0;
  CharacteristicProfile m_profile;
  int m_loadCurve = 1;
  int m_loadOffset = 0;
  int m_currentSlot = 0;
  int m_selected = 0;
  std::optional<int> m_anchor;
  std::optional<int> m_drag;
  double m_grab = 0;
  std::array<double, kPointCount> m_snapshot{};
};

}  // namespace zelt
