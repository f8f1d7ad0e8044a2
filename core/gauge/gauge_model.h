#pragma once

#include <cstdint>
#include <string>

#include "gauge/gauge_types.h"

// The state of the analog gauge `TA3nalogGauge` without any drawing: every published
// property with its default and its setter rule, the values derived from them (needle value,
// over-range limit, lower clamp, readout text, face colour) and the control's size. The Qt widget
// wraps it, paints from `gauge_plan.h` and repaints when a revision moves.
//
// A published property X is read by x() and written by setX(); `Font` stays with the widget,
// which calls fontChanged().
namespace zelt {

struct GaugeSize {
  int width = 225;
  int height = 180;
  bool operator==(const GaugeSize&) const = default;
};

inline constexpr GaugeSize kGaugeMinimumSize{60, 50};

class GaugeModel {
 public:
  GaugeModel();

  // Colours.
  [[nodiscard]] Rgb minColor() const { return m_minColor; }
  [[nodiscard]] Rgb midColor() const { return m_midColor; }
  [[nodiscard]] Rgb maxColor() const { return m_maxColor; }
  // The face colour now shown (magenta while over range).
  [[nodiscard]] Rgb faceColor() const { return m_faceColor; }
  // The remembered normal face colour.
  [[nodiscard]] Rgb normalFaceColor() const { return m_normalFaceColor; }
  [[nodiscard]] Rgb ticksColor() const { return m_ticksColor; }
  [[nodiscard]] Rgb valueColor() const { return m_valueColor; }
  [[nodiscard]] Rgb captionColor() const { return m_captionColor; }
  [[nodiscard]] Rgb arrowColor() const { return m_arrowColor; }
  [[nodiscard]] Rgb marginColor() const { return m_marginColor; }
  [[nodiscard]] Rgb centerColor() const { return m_centerColor; }
  [[nodiscard]] Rgb circleColor() const { return m_circleColor; }
  void setMinColor(Rgb value) { setAndRedraw(m_minColor, value); }
  void setMidColor(Rgb value) { setAndRedraw(m_midColor, value); }
  void setMaxColor(Rgb value) { setAndRedraw(m_maxColor, value); }
  // Sets both the current and the normal face colour.
  void setFaceColor(Rgb value);
  void setTicksColor(Rgb value) { setAndRedraw(m_ticksColor, value); }
  void setValueColor(Rgb value) { setAndRedraw(m_valueColor, value); }
  void setCaptionColor(Rgb value) { setAndRedraw(m_captionColor, value); }
  void setArrowColor(Rgb value) { setAndRedraw(m_arrowColor, value); }
  void setMarginColor(Rgb value) { setAndRedraw(m_marginColor, value); }
  void setCenterColor(Rgb value) { setAndRedraw(m_centerColor, value); }
  void setCircleColor(Rgb value) { setAndRedraw(m_circleColor, value); }

  // Sizes and layout.
  [[nodiscard]] int centerRadius() const { return m_centerRadius; }
  [[nodiscard]] int circleRadius() const { return m_circleRadius; }
  [[nodiscard]] int angle() const { return m_angle; }
  [[nodiscard]] int margin() const { return m_margin; }
  [[nodiscard]] TStyle style() const { return m_style; }
  [[nodiscard]] int decimal() const { return m_decimal; }
  [[nodiscard]] int arrowWidth() const { return m_arrowWidth; }
  [[nodiscard]] int numberMainTicks() const { return m_numberMainTicks; }
  [[nodiscard]] int lengthMainTicks() const { return m_lengthMainTicks; }
  [[nodiscard]] int lengthSubTicks() const { return m_lengthSubTicks; }
  [[nodiscard]] TFaceOptions faceOptions() const { return m_faceOptions; }
  void setCenterRadius(int value) { setAndRedraw(m_centerRadius, value); }
  void setCircleRadius(int value) { setAndRedraw(m_circleRadius, value); }
  // Stored only when 10 < value ≤ 360; Left and Right styles then limit it to 90.
  void setAngle(int value);
  void setMargin(int value) { setAndRedraw(m_margin, value); }
  // Left and Right styles limit `Angle` to 90, the property itself.
  void setStyle(TStyle value);
  void setDecimal(int value) { setAndRedraw(m_decimal, value); }
  // ≤ 0 becomes 1, > 5 becomes 5; only the needle is redrawn.
  void setArrowWidth(int value);
  void setNumberMainTicks(int value) { setAndRedraw(m_numberMainTicks, value); }
  void setLengthMainTicks(int value) { setAndRedraw(m_lengthMainTicks, value); }
  void setLengthSubTicks(int value) { setAndRedraw(m_lengthSubTicks, value); }
  void setFaceOptions(TFaceOptions value) { setAndRedraw(m_faceOptions, value); }

  // The value and its scale.
  [[nodiscard]] float position() const { return m_position; }
  [[nodiscard]] float posScale() const { return m_posScale; }
  [[nodiscard]] double scale() const { return m_scale; }
  [[nodiscard]] int posBegin() const { return m_posBegin; }
  [[nodiscard]] double indMaximum() const { return m_indMaximum; }
  [[nodiscard]] double indMinimum() const { return m_indMinimum; }
  // Sets the readout, the face colour and the needle; nothing happens
  // when the value equals the current position.
  void setPosition(float value);
  // Stored and redrawn even when unchanged; the over-range limit waits for the next `Scale`.
  void setPosScale(float value);
  // A value ≤ 0 is not stored (the control still redraws). Otherwise `IndMaximum` moves below the
  // new end when it is not below it, `IndMinimum` shrinks to `Scale` − `IndMaximum` when larger,
  // and the over-range limit becomes `Scale` × `PosScale`.
  void setScale(double value);
  // Stored (also as the lower clamp), then `Position` is set to it.
  void setPosBegin(int value);
  // Stored only when `IndMinimum` < value < `Scale`.
  void setIndMaximum(double value);
  // Stored only when `PosBegin` < value < `Scale`.
  void setIndMinimum(double value);

  // Texts.
  [[nodiscard]] const std::string& caption() const { return m_caption; }
  [[nodiscard]] const std::string& captionD() const { return m_captionD; }
  void setCaption(const std::string& value) { setAndRedraw(m_caption, value); }
  void setCaptionD(const std::string& value) { setAndRedraw(m_captionD, value); }
  // The system's decimal separator for the readout and the labels (not a property of the control).
  [[nodiscard]] char decimalSeparator() const { return m_decimalSeparator; }
  void setDecimalSeparator(char value);

  // Drawing quality.
  [[nodiscard]] TAntialiased antiAliased() const { return m_antiAliased; }
  [[nodiscard]] int drawingFactor() const { return zelt::drawingFactor(m_antiAliased); }
  void setAntiAliased(TAntialiased value) { setAndRedraw(m_antiAliased, value); }

  // The control's size; a size below 60 × 50 is raised to it first. Returns the size taken.
  GaugeSize resize(int width, int height);
  [[nodiscard]] GaugeSize size() const { return m_size; }
  // The font changed: everything is redrawn.
  void fontChanged() { redrawAll(); }

  // Derived state.
  [[nodiscard]] double needleValue() const { return m_needleValue; }  // in scale units
  [[nodiscard]] double overRangeLimit() const { return m_overRangeLimit; }
  [[nodiscard]] int lowerClamp() const { return m_posBegin; }
  [[nodiscard]] bool overRange() const { return m_overRange; }
  [[nodiscard]] const std::string& readoutText() const { return m_readout; }

  // Zone decisions: the middle zone exists only while `IndMinimum` < `IndMaximum`; each zone also
  // needs its face option.
  [[nodiscard]] bool showsMinZone() const;
  [[nodiscard]] bool showsMidZone() const;
  [[nodiscard]] bool showsMaxZone() const;

  // Redraw requests: the scale picture (face, zones, ticks, texts, readout) and the needle. A change
  // of the scale picture always redraws the needle too.
  [[nodiscard]] std::uint64_t scaleRevision() const { return m_scaleRevision; }
  [[nodiscard]] std::uint64_t needleRevision() const { return m_needleRevision; }

 private:
  template <typename T>
  void setAndRedraw(T& field, const T& value) {
    if (field == value) return;
    field = value;
    redrawAll();
  }
  void redrawAll();
  void redrawNeedle() { ++m_needleRevision; }
  void limitAngleToStyle();

  Rgb m_minColor = vcl::kGreen;
  Rgb m_midColor = vcl::kYellow;
  Rgb m_maxColor = vcl::kRed;
  Rgb m_faceColor = vcl::kBtnFace;
  Rgb m_normalFaceColor = vcl::kBtnFace;
  Rgb m_ticksColor = vcl::kBlack;
  Rgb m_valueColor = vcl::kBlack;
  Rgb m_captionColor = vcl::kBlack;
  Rgb m_arrowColor = vcl::kBlack;
  Rgb m_marginColor = vcl::kBlack;
  Rgb m_centerColor = vcl::kGray;
  Rgb m_circleColor = vcl::kBlue;
  int m_centerRadius = 8;
  int m_circleRadius = 3;
  int m_angle = 120;
  int m_margin = 10;
  TStyle m_style = TStyle::CenterStyle;
  int m_decimal = 0;
  int m_arrowWidth = 1;
  int m_numberMainTicks = 7;
  int m_lengthMainTicks = 15;
  int m_lengthSubTicks = 8;
  TFaceOptions m_faceOptions = kDefaultFaceOptions;
  float m_position = 0;
  float m_posScale = 1;
  double m_scale = 140;
  int m_posBegin = 0;
  double m_indMaximum = 80;
  double m_indMinimum = 30;
  std::string m_caption;
  std::string m_captionD;
  TAntialiased m_antiAliased = TAntialiased::aaNone;
  char m_decimalSeparator = '.';
  GaugeSize m_size;

  // Before the first `Scale` or `Position` the derived values follow the defaults: 140 × 1, and the
  // readout of position 0.
  double m_needleValue = 0;
  double m_overRangeLimit = 140;
  bool m_overRange = false;
  std::string m_readout = "0";
  std::uint64_t m_scaleRevision = 0;
  std::uint64_t m_needleRevision = 0;
};

}  // namespace zelt
