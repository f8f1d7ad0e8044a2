#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "gauge/gauge_geometry.h"
#include "gauge/gauge_model.h"

// What to paint, in drawing order, for a picture k times the control's size. A widget walks
// these plans with its painter; only text extents are its own (labels are placed by their
// horizontal centre, the readout by its bottom).
namespace zelt {

struct LineSegment {
  PointD from;
  PointD to;
  bool operator==(const LineSegment&) const = default;
};

struct Circle {
  PointD center;
  double radius = 0;
  bool operator==(const Circle&) const = default;
};

enum class FrameKind { None, Bevel, Rectangle };

// Step 2: with `Show3D` a bevel of pen width 2k, the button shadow colour along the top and left
// edges and the highlight along the bottom and right; otherwise a rectangle around the whole
// picture in the button text colour, pen width k.
struct FramePlan {
  FrameKind kind = FrameKind::None;
  RectD rect;
  double penWidth = 0;
  Rgb topLeftColor;
  Rgb bottomRightColor;
};

// A text centred horizontally on `centerX` with its top at `top`.
struct TextPlacement {
  std::string text;
  double centerX = 0;
  double top = 0;
};

// Step 4 (`ShowCaption`). Font sizes are the control's font at k times its size plus the increase,
// times the scale (below 1 only where a text would otherwise run into another or out of the dial).
struct CaptionPlan {
  TextPlacement caption;        // in `CaptionColor`
  TextPlacement captionD;       // in `CaptionColor`
  int captionFontIncrease = 0;  // R div 30
  double captionFontScale = 1;
  Rgb captionColor;
  // The readout, bold, in `ArrowColor`: its top at `readoutBottom` − its text height.
  std::string readout;
  double readoutCenterX = 0;
  double readoutBottom = 0;     // H − 3
  int readoutFontIncrease = 0;  // R div 5
  double readoutFontScale = 1;
  Rgb readoutColor;
};

// Step 5: an arc of the scale's radius with a flat-ended pen, from θ `fromAngle` to θ `toAngle`.
struct ZoneArc {
  Rgb color;
  double fromAngle = 0;
  double toAngle = 0;
};

// Step 7: a tick label in `ValueColor` on the face colour; its left edge is `centerX` minus half its
// width.
struct TickLabel {
  std::string text;
  double centerX = 0;
  double top = 0;
};

struct GaugeFacePlan {
  int k = 1;
  double width = 0;  // the picture: k × the control's size
  double height = 0;
  GaugeGeometry geometry;
  Rgb background;  // step 1: the current face colour
  FramePlan frame;
  std::optional<RectD> marginRect;  // step 3, in `MarginColor`, pen width k
  Rgb marginColor;
  std::optional<CaptionPlan> caption;
  std::vector<ZoneArc> zones;  // in drawing order: maximum, middle, minimum
  double zonePenWidth = 0;     // 8k
  Rgb ticksColor;
  double tickPenWidth = 0;  // k
  std::vector<LineSegment> subTicks;
  std::vector<LineSegment> mainTicks;
  std::vector<Circle> circles;  // filled with `CircleColor`
  Rgb circleColor;
  std::vector<TickLabel> labels;  // every `labelStep`-th main tick's, from the first
  double labelFontScale = 1;      // the control's font at k times its size, times this
  int labelStep = 1;
  Rgb valueColor;
};

struct NeedlePlan {
  LineSegment line;     // from the pivot to distance R at θ(needle value)
  double penWidth = 0;  // k × `ArrowWidth`
  Rgb color;
  std::optional<Circle> center;  // `ShowCenter`: radius k × `CenterRadius`
  Rgb centerColor;
};

// The font of one of the dial's texts: the control's font at k times its size, raised by
// `increase` points, bold or not, and then scaled by `scale`.
struct TextFont {
  int increase = 0;
  bool bold = false;
  double scale = 1;
  bool operator==(const TextFont&) const = default;
};

struct TextExtent {
  double width = 0;   // the advance of the whole text
  double height = 0;  // the font's line height
};

// How wide and high a text comes out in a font, as the widget draws it (the widget knows the
// font in use; the plan only asks).
using TextMeasure = std::function<TextExtent(const std::string& text, const TextFont& font)>;

[[nodiscard]] GaugeGeometry gaugeGeometry(const GaugeModel& model);
// The face as the drawing rules give it, every text at its full size.
[[nodiscard]] GaugeFacePlan planFace(const GaugeModel& model);
// The face with its texts fitted to the font in use: the rules' places and sizes where the texts
// fit; where two would overlap or one would leave the picture (inside its frame), the tick labels
// become smaller (down to three quarters), then the readout, then every second (third, ...) label
// is left out; the captions become smaller until they fit the picture and clear each other, and
// the unit moves right over or under the title where the readout would otherwise have to shrink
// below 70 %. No text goes under the centre cap, and the readout never covers the frame.
[[nodiscard]] GaugeFacePlan planFace(const GaugeModel& model, const TextMeasure& measure);
// The widest readout the dial is fitted for: the scale's ends in the caller's units, with a
// decimal.
[[nodiscard]] std::string readoutSample(const GaugeModel& model);
// The part of the picture texts may use: inside the frame.
[[nodiscard]] RectD textArea(const GaugeFacePlan& plan);
[[nodiscard]] NeedlePlan planNeedle(const GaugeModel& model);

}  // namespace zelt
