#pragma once

#include "gauge/gauge_types.h"

// The dial's geometry as pure functions. Angles θ are in degrees, measured from the
// pivot's left (θ = 0) through the top (θ = 90) to its right (θ = 180): a point at θ and distance r
// lies at x = pivot x − r·cos θ, y = pivot y − r·sin θ (screen y grows downwards).
namespace zelt {

struct GaugeGeometry {
  double startAngle = 0;  // g: the scale's start (`PosBegin`)
  double sweep = 0;       // A: the scale runs to g + A (`Scale`)
  PointD pivot;
  double radius = 0;  // R
};

// For a picture of width × height drawn at factor k, with the control's `Margin` and `Angle`:
// - CenterStyle: g = (180 − A) / 2, pivot x = W / 2; for A < 180, R = (W − 2M) / 2 / cos g rounded
//   to the nearest integer (ties to even) but at most H − 2M, pivot y = R + (H − R) / 2; for
//   A ≥ 180, pivot y = H / 2 and R = (W − 2M) / 2.
// - LeftStyle: g = 90, pivot (M, H − M), R = W − 2M. RightStyle: g = 0, pivot (W − M, H − M),
//   R = W − 2M. Both sweep at most 90 degrees.
// M = k × margin.
[[nodiscard]] GaugeGeometry gaugeGeometry(TStyle style, int angle, double width, double height, int k,
                                          int margin);

// θ(v) = g + (v − posBegin) × A / (scale − posBegin); the scale's start when scale = posBegin.
[[nodiscard]] double valueAngle(const GaugeGeometry& geometry, double value, double posBegin, double scale);

[[nodiscard]] PointD pointAt(const GaugeGeometry& geometry, double theta, double distance);

// The same direction as an angle counter-clockwise from the positive x axis (east), as painters
// such as Qt's arcs take it: 180 − θ.
[[nodiscard]] constexpr double eastCounterClockwise(double theta) {
  return 180.0 - theta;
}

// θ of main tick i of n (i = 0 … n) and of sub-tick j of 5n (j = 0 … 5n).
[[nodiscard]] double mainTickAngle(const GaugeGeometry& geometry, int i, int n);
[[nodiscard]] double subTickAngle(const GaugeGeometry& geometry, int j, int n);

// The value written at main tick i: posBegin + (scale − posBegin) × i / n.
[[nodiscard]] double mainTickValue(double posBegin, double scale, int i, int n);

// θm = g + A / 2, the direction of the captions.
[[nodiscard]] double captionAngle(const GaugeGeometry& geometry);

}  // namespace zelt
