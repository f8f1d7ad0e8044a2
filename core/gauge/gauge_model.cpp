/*
 * Implements the gauge model's setters. Each setter checks or clamps its input, stores it, and
 * bumps revision counters so the widget knows whether to repaint the scale and needle or only the
 * needle. A full redraw first limits the angle to the style. setPosition derives the over-range
 * state, the face colour, the needle value in scale units and the readout text from the caller's
 * value.
 */
#include "gauge/gauge_model.h"

#include <algorithm>

#include "gauge/gauge_format.h"
#include "text/gauge_texts.h"

namespace zelt {

GaugeModel::GaugeModel() : m_caption(text::kGaugeDefaultCaption) {}

void GaugeModel::redrawAll() {
  // Drawing the scale takes the geometry, which limits the sweep of the corner styles.
  limitAngleToStyle();
  ++m_scaleRevision;
  ++m_needleRevision;
}

void GaugeModel::limitAngleToStyle() {
  // Applied on every full redraw, so a style change and an angle change both pass through it.
  // Example: Left style with angle 120 becomes 90.
  if (m_style != TStyle::CenterStyle && m_angle > 90) m_angle = 90;
}

void GaugeModel::setFaceColor(Rgb value) {
  // Both colours are compared because, while over range, the shown face differs from the
  // remembered one.
  if (m_faceColor == value && m_normalFaceColor == value) return;
  m_faceColor = value;
  m_normalFaceColor = value;
  redrawAll();
}

void GaugeModel::setAngle(int value) {
  if (value == m_angle) return;
  // Out-of-range values are dropped silently: 10 is ignored, 11 is stored.
  if (value <= 10 || value > 360) return;
  m_angle = value;
  redrawAll();
}

void GaugeModel::setStyle(TStyle value) {
  setAndRedraw(m_style, value);
}

void GaugeModel::setArrowWidth(int value) {
  value = std::clamp(value, 1, 5);
  if (value == m_arrowWidth) return;
  m_arrowWidth = value;
  redrawNeedle();
}

void GaugeModel::setPosition(float value) {
  if (value == m_position) return;
  m_position = value;
  double shown = value;
  // Example: scale 140 with posScale 2 gives a limit of 280. Position 300 is over range, is shown
  // as 280, and the needle value becomes 140.
  m_overRange = shown > m_overRangeLimit;
  if (m_overRange) {
    m_faceColor = kOverRangeFace;
    shown = m_overRangeLimit;
  } else {
    m_faceColor = m_normalFaceColor;
  }
  if (shown < m_posBegin) shown = m_posBegin;
  // A zero divisor would put the needle at infinity: the needle then stays in the caller's units.
  m_needleValue = m_posScale != 0 ? shown / static_cast<double>(m_posScale) : shown;
  m_readout = zelt::readoutText(value, m_decimalSeparator);
  redrawAll();
}

void GaugeModel::setPosScale(float value) {
  m_posScale = value;
  redrawAll();
}

void GaugeModel::setScale(double value) {
  if (value == m_scale) return;
  if (value <= 0) {
    redrawAll();
    return;
  }
  m_scale = value;
  // Example: with a new scale of 50, indMaximum 80 becomes 49.9. indMinimum 30 then exceeds 50 −
  // 49.9, so it becomes about 0.1.
  if (m_indMaximum >= value) m_indMaximum = value - 0.1;
  if (value - m_indMaximum < m_indMinimum) m_indMinimum = value - m_indMaximum;
  m_overRangeLimit = value * static_cast<double>(m_posScale);
  redrawAll();
}

void GaugeModel::setPosBegin(int value) {
  if (value == m_posBegin) return;
  m_posBegin = value;
  redrawAll();
  // setPosition does nothing when the position already equals the new begin.
  setPosition(static_cast<float>(value));
}

void GaugeModel::setIndMaximum(double value) {
  if (value == m_indMaximum) return;
  if (!(m_indMinimum < value && value < m_scale)) return;
  m_indMaximum = value;
  redrawAll();
}

void GaugeModel::setIndMinimum(double value) {
  if (value == m_indMinimum) return;
  if (!(m_posBegin < value && value < m_scale)) return;
  m_indMinimum = value;
  redrawAll();
}

void GaugeModel::setDecimalSeparator(char value) {
  if (value == m_decimalSeparator) return;
  m_decimalSeparator = value;
  m_readout = zelt::readoutText(m_position, m_decimalSeparator);
  redrawAll();
}

GaugeSize GaugeModel::resize(int width, int height) {
  // Example: resize(40, 100) returns 60 × 100.
  const GaugeSize size{std::max(width, kGaugeMinimumSize.width), std::max(height, kGaugeMinimumSize.height)};
  setAndRedraw(m_size, size);
  return m_size;
}

bool GaugeModel::showsMinZone() const {
  return m_faceOptions.contains(TFaceOption::ShowIndicatorMin);
}

bool GaugeModel::showsMidZone() const {
  return m_faceOptions.contains(TFaceOption::ShowIndicatorMid) && m_indMinimum < m_indMaximum;
}

bool GaugeModel::showsMaxZone() const {
  return m_faceOptions.contains(TFaceOption::ShowIndicatorMax);
}

}  // namespace zelt
