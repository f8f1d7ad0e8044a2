/*
 * Holds the map editor's state over a CalibrationSet, plus the number helpers that it and the
 * history texts use. Every edit goes through setPointValue. It writes half steps and clamps them
 * through Range. With an anchor and the ramp, it spreads the move over the points between anchor
 * and selection, starting from the snapshot. Slots are 16 × characteristic + load offset, and
 * changeCharacteristic and setLoadCurve keep that offset right. grab must run after each change of
 * selection or curve, so that m_grab and m_snapshot match the point about to be moved.
 */
#include "maps/map_editor_state.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>

namespace zelt {

int halfStepsOf(double value) {
  // trunc before the cast: 2.9 gives 5.8 and then 5 half steps (2.5), while -0.7 gives -1.4 and
  // then -1. Out-of-range values are clamped into int range first, because the cast alone would be
  // undefined for them.
  const double h = std::trunc(2 * value);
  if (!std::isfinite(h)) {
    return 0;
  }
  return static_cast<int>(std::clamp(h, static_cast<double>(INT_MIN), static_cast<double>(INT_MAX)));
}

std::string formatDecimal(double value, char decimalSeparator) {
  if (!std::isfinite(value)) {
    return "0";
  }
  char buffer[64];
  // Six decimals, then trailing zeros are stripped. 20.5 goes "20.500000" to "20.5", and 20 goes
  // "20.000000" to "20." to "20". The separator replaces the point only when digits remain after
  // it.
  std::snprintf(buffer, sizeof buffer, "%.6f", value);
  std::string text(buffer);
  const std::size_t dot = text.find('.');
  if (dot != std::string::npos) {
    while (text.back() == '0') text.pop_back();
    if (text.back() == '.') {
      text.pop_back();
    } else {
      text[dot] = decimalSeparator;
    }
  }
  // A small negative such as -0.0000001 prints "-0.000000" and would otherwise show as "-0".
  if (text == "-0") {
    text = "0";
  }
  return text;
}

LiveFollowTarget liveFollowTarget(int workMode, int flags, double loadValue) {
  LiveFollowTarget target;
  switch (workMode) {
    case 1: target.characteristic = 4; break;
    case 2: target.characteristic = 5; break;
    // The running mode masks the two low flag bits, so it always yields one of characteristics
    // 0..3.
    case 3: target.characteristic = flags & 0x03; break;
    default: target.characteristic = 0; break;
  }
  if (isLoadCharacteristic(target.characteristic)) {
    // A load of 5.9 picks curve 5, and 0.3 truncates to 0 and is clamped to 1. A non-finite load
    // falls back to curve 1.
    const double load = std::isfinite(loadValue) ? std::trunc(loadValue) : 1.0;
    target.loadCurve = static_cast<int>(std::clamp(load, 1.0, 16.0));
  }
  return target;
}

MapEditor::MapEditor(CalibrationSet& set) : m_set(set), m_profile(characteristicProfile(0, 0)) {}

void MapEditor::setHiddenTopPoints(int hidden) {
  m_hidden = std::clamp(hidden, 0, kMaxHiddenTopPoints);
}

void MapEditor::changeCharacteristic(int characteristic) {
  m_characteristic = std::clamp(characteristic, 0, kCharacteristicCount - 1);
  m_profile = characteristicProfile(m_characteristic, m_hidden);
  if (isLoadCharacteristic(m_characteristic)) {
    m_loadOffset = m_loadCurve - 1;
  } else {
    // The single curves sit in slots 64..67: an offset such that 16 × characteristic + offset
    // is their slot (0, −15, −30, −45).
    m_loadOffset = kStartSlot + (m_characteristic - 4) - 16 * m_characteristic;
  }
  const int last = m_profile.pointCount - 1;
  // The new characteristic may have fewer points, so the selection and the anchor drop onto its
  // last point.
  m_selected = std::min(m_selected, last);
  if (m_anchor) {
    m_anchor = std::min(*m_anchor, last);
  }
  redraw();
}

void MapEditor::setLoadCurve(int loadCurve) {
  m_loadCurve = std::clamp(loadCurve, 1, kLoadCurvesPerCharacteristic);
  if (isLoadCharacteristic(m_characteristic)) {
    m_loadOffset = m_loadCurve - 1;
    redraw();
  }
}

int MapEditor::neighbourOffset(int which) const {
  if (!isLoadCharacteristic(m_characteristic)) {
    return 0;
  }
  // The edge curves have only one neighbour, so both neighbour slots point to it.
  if (m_loadCurve <= 1) {
    return 1;
  }
  if (m_loadCurve >= kLoadCurvesPerCharacteristic) {
    return -1;
  }
  return which == 0 ? 1 : -1;
}

int MapEditor::neighbourSlot(int which) const {
  return slotAt(m_loadOffset + neighbourOffset(which));
}

void MapEditor::clampCurve(int slot) {
  for (int i = 0; i < m_profile.pointCount; ++i) {
    // Each Range is built only for what it does to the set, and is discarded at once.
    Range(m_profile, m_set, slot, i);
  }
}

void MapEditor::redraw() {
  if (m_showNeighbours) {
    clampCurve(neighbourSlot(0));
    clampCurve(neighbourSlot(1));
  }
  m_currentSlot = slotAt(m_loadOffset);
  clampCurve(m_currentSlot);
  grab();
  // Rewriting the selected point without the ramp rounds it to half steps and clamps it, and
  // anchored points stay put.
  setPointValue(halfStepsOf(value(m_selected)), false);
}

void MapEditor::refresh() {
  // Unlike redraw, nothing is clamped or written back.
  m_currentSlot = slotAt(m_loadOffset);
  grab();
}

void MapEditor::select(int position) {
  m_selected = std::clamp(position, 0, m_profile.pointCount - 1);
  grab();
}

double MapEditor::value(int position) const {
  return m_set.value(m_currentSlot, position);
}

double MapEditor::gridValue(int position) const {
  const auto grid = m_profile.gridPoints();
  if (position < 0 || static_cast<std::size_t>(position) >= grid.size()) {
    return 0;
  }
  return grid[static_cast<std::size_t>(position)];
}

void MapEditor::grab() {
  m_grab = value(m_selected);
  // The whole curve is kept as it stands at grab time. Ramped moves are computed from these
  // values, not from the live ones.
  for (int i = 0; i < kPointCount; ++i) {
    m_snapshot[static_cast<std::size_t>(i)] = value(i);
  }
}

void MapEditor::putRamp(int position, double v) {
  m_set.setValue(m_currentSlot, position, halfStepsOf(v) * 0.5);
  Range(m_profile, m_set, m_currentSlot, position);
}

void MapEditor::setPointValue(int halfSteps, bool ramp) {
  m_set.setValue(m_currentSlot, m_selected, halfSteps * 0.5);
  Range(m_profile, m_set, m_currentSlot, m_selected);
  if (!m_anchor || !ramp) {
    return;
  }
  // d is the selected point's move since grab, after clamping. Example: anchor 2, selection 6, d =
  // +2. Points 3, 4 and 5 get their snapshot plus 0.5, 1 and 1.5, and the anchor is left alone.
  const double d = value(m_selected) - m_grab;
  const int a = *m_anchor;
  const int s = m_selected;
  if (s > a) {
    for (int i = s - 1; i > a; --i) {
      putRamp(i, m_snapshot[static_cast<std::size_t>(i)] + d * (i - a) / (s - a));
    }
  } else if (s < a) {
    // With the selection below the anchor, the loop starts at s itself. The selected point is
    // rewritten as snapshot + d, which is its grabbed value plus the move, and it is clamped
    // again.
    for (int i = s; i < a; ++i) {
      putRamp(i, m_snapshot[static_cast<std::size_t>(i)] + d * (a - i) / (a - s));
    }
  }
}

std::optional<int> MapEditor::pointOrNone(std::optional<int> hit) const {
  if (hit && *hit >= 0 && *hit < m_profile.pointCount) {
    return hit;
  }
  return std::nullopt;
}

void MapEditor::leftPress(std::optional<int> hit) {
  m_drag = pointOrNone(hit);
  if (m_drag) {
    m_selected = *m_drag;
    grab();
  }
  setPointValue(halfStepsOf(value(m_selected)), false);
}

bool MapEditor::dragTo(double v) {
  // The negated comparison also rejects a NaN value.
  if (!m_drag || !(v > m_profile.yMin - 0.5 && v < m_profile.yMax + 0.5)) {
    return false;
  }
  setPointValue(halfStepsOf(v), true);
  return true;
}

bool MapEditor::rightPress(std::optional<int> hit) {
  const std::optional<int> previous = m_anchor;
  const std::optional<int> point = pointOrNone(hit);
  // Hitting the current anchor falls through and clears it. A miss clears it too and returns true,
  // so the context menu opens.
  if (point && point != previous) {
    m_anchor = point;
    setPointValue(halfStepsOf(value(m_selected)), false);
    return false;
  }
  m_anchor.reset();
  return !point;
}

void MapEditor::toggleAnchor() {
  // An empty anchor never equals the selection, so it is set.
  if (m_anchor == m_selected) {
    m_anchor.reset();
    return;
  }
  m_anchor = m_selected;
  setPointValue(halfStepsOf(value(m_selected)), false);
}

void MapEditor::selectNext() {
  // At the last point the selection stays where it is, but the point is still grabbed again and
  // rewritten.
  m_selected = std::min(m_selected + 1, m_profile.pointCount - 1);
  grab();
  setPointValue(halfStepsOf(value(m_selected)), false);
}

void MapEditor::selectPrevious() {
  m_selected = std::max(m_selected - 1, 0);
  grab();
  setPointValue(halfStepsOf(value(m_selected)), false);
}

bool MapEditor::raise() {
  const double v = value(m_selected) + 0.5;
  // Written as a negation so that a NaN current value refuses the step.
  if (!(v <= m_profile.yMax)) {
    return false;
  }
  setPointValue(halfStepsOf(v), true);
  return true;
}

bool MapEditor::lower() {
  const double v = value(m_selected) - 0.5;
  if (!(v >= m_profile.yMin)) {
    return false;
  }
  setPointValue(halfStepsOf(v), true);
  return true;
}

std::string MapEditor::pointDataText(char decimalSeparator) const {
  std::string text(kPointDataPrefix);
  text += m_profile.xTitle;
  text += ": ";
  // The grid x is truncated toward zero here, whereas the history step texts round it.
  text += std::to_string(static_cast<long long>(gridValue(m_selected)));
  text += "   ";
  text += m_profile.yTitle;
  text += ": ";
  text += formatDecimal(value(m_selected), decimalSeparator);
  return text;
}

}  // namespace zelt
