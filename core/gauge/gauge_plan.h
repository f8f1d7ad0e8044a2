#pragma once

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

// Step 4 (`ShowCaption`). Font sizes are the control's font at k times its size plus the increase.
struct CaptionPlan {
  TextPlacement caption;        // in `CaptionColor`
  TextPlacement captionD;       // in `CaptionColor`
  int captionFontIncrease = 0;  // R div 30
  Rgb captionColor;
  // The readout, bold, in `ArrowColor`: its top at `readoutBottom` − its text height.
  std::string readout;
  double readoutCenterX = 0;
  double readoutBottom = 0;     // H − 3
  int readoutFontIncrease = 0;  // R div 5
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
  std::vector<TickLabel> labels;
  Rgb valueColor;
};

struct NeedlePlan {
  LineSegment line;     // from the pivot to distance R at θ(needle value)
  double penWidth = 0;  // k × `ArrowWidth`
  Rgb color;
  std::optional<Circle> center;  // `ShowCenter`: radius k × `CenterRadius`
  Rgb centerColor;
};

[[nodiscard]] GaugeGeometry gaugeGeometry(const GaugeModel& model);
[[nodiscard]] GaugeFacePlan planFace(const GaugeModel& model);
[[nodiscard]] NeedlePlan planNeedle(const GaugeModel& model);

}  // namespace zelt
