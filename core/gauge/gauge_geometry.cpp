/*
 * Computes the dial's pivot, radius, start angle and sweep from the style and picture size, then
 * maps values and tick indices to angles on that arc and angles to screen points. Each function is
 * pure; all but gaugeGeometry and mainTickValue take the GaugeGeometry that gaugeGeometry returns.
 */
#include "gauge/gauge_geometry.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace zelt {

namespace {

double radians(double degrees) {
  return degrees * std::numbers::pi / 180.0;
}

}  // namespace

GaugeGeometry gaugeGeometry(TStyle style, int angle, double width, double height, int k, int margin) {
  const double m = static_cast<double>(k) * margin;
  GaugeGeometry geometry;
  switch (style) {
    case TStyle::CenterStyle: {
      geometry.sweep = angle;
      geometry.startAngle = (180.0 - angle) / 2.0;
      geometry.pivot.x = width / 2.0;
      if (angle < 180) {
        // The arc's ends lie at angle g either side of the pivot, so half the inner width over cos
        // g gives R; e.g. W − 2M = 200 and A = 120 give g = 30 and R = round(100 / 0.866) = 115.
        const double r = std::nearbyint((width - 2 * m) / 2.0 / std::cos(radians(geometry.startAngle)));
        geometry.radius = std::min(r, height - 2 * m);
        geometry.pivot.y = geometry.radius + (height - geometry.radius) / 2.0;
      } else {
        geometry.pivot.y = height / 2.0;
        geometry.radius = (width - 2 * m) / 2.0;
      }
      break;
    }
    case TStyle::LeftStyle:
      geometry.sweep = std::min(angle, 90);
      geometry.startAngle = 90;
      geometry.pivot = {m, height - m};
      geometry.radius = width - 2 * m;
      break;
    case TStyle::RightStyle:
      geometry.sweep = std::min(angle, 90);
      geometry.startAngle = 0;
      geometry.pivot = {width - m, height - m};
      geometry.radius = width - 2 * m;
      break;
  }
  return geometry;
}

double valueAngle(const GaugeGeometry& geometry, double value, double posBegin, double scale) {
  // Equal ends would divide by zero; every value then sits at the scale's start.
  if (scale == posBegin) return geometry.startAngle;
  return geometry.startAngle + (value - posBegin) * geometry.sweep / (scale - posBegin);
}

PointD pointAt(const GaugeGeometry& geometry, double theta, double distance) {
  return {geometry.pivot.x - distance * std::cos(radians(theta)),
          geometry.pivot.y - distance * std::sin(radians(theta))};
}

double mainTickAngle(const GaugeGeometry& geometry, int i, int n) {
  return n <= 0 ? geometry.startAngle : geometry.startAngle + i * geometry.sweep / n;
}

double subTickAngle(const GaugeGeometry& geometry, int j, int n) {
  // Five sub-ticks per main step, so j = 5 lands on main tick 1.
  return n <= 0 ? geometry.startAngle : geometry.startAngle + j * geometry.sweep / (5.0 * n);
}

double mainTickValue(double posBegin, double scale, int i, int n) {
  return n <= 0 ? posBegin : posBegin + (scale - posBegin) * i / n;
}

double captionAngle(const GaugeGeometry& geometry) {
  return geometry.startAngle + geometry.sweep / 2.0;
}

}  // namespace zelt
