/*
 * Tests gaugeGeometry, which places a dial in a picture from its style, sweep in degrees, width,
 * height, drawing factor and margin, giving start angle, sweep, radius and pivot, along with the
 * helpers that turn values, ticks and the caption into angles and points on that dial. Dial angles
 * count 0 at the left and 90 straight up, growing clockwise on screen, and eastCounterClockwise
 * converts them for the painter. The margin is multiplied by the drawing factor before use, and
 * corner styles limit the sweep to 90.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "gauge/gauge_geometry.h"

namespace zelt {
namespace {

// Tolerance for coordinates that go through sine and cosine.
constexpr double kEps = 1e-9;

TEST(GaugeGeometry, CenterStyleNarrowSweepRoundsTheRadius) {
  // 225 × 180, margin 10, sweep 120: R = 102.5 / cos 30° = 118.36 → 118.
  const auto g = gaugeGeometry(TStyle::CenterStyle, 120, 225, 180, 1, 10);
  // The start is (180 − sweep) / 2, which centres the sweep on the top.
  EXPECT_DOUBLE_EQ(g.startAngle, 30);
  EXPECT_DOUBLE_EQ(g.sweep, 120);
  EXPECT_DOUBLE_EQ(g.radius, 118);
  // The pivot sits at half the width, 225 / 2.
  EXPECT_DOUBLE_EQ(g.pivot.x, 112.5);
  EXPECT_DOUBLE_EQ(g.pivot.y, 149);  // 118 + (180 − 118) / 2
}

TEST(GaugeGeometry, CenterStyleRadiusIsCappedByTheHeight) {
  const auto g = gaugeGeometry(TStyle::CenterStyle, 120, 400, 100, 1, 10);
  EXPECT_DOUBLE_EQ(g.radius, 80);  // H − 2M, not 219
  // With the radius limited to 80, the pivot is 80 + (100 − 80) / 2 = 90 down.
  EXPECT_DOUBLE_EQ(g.pivot.y, 90);
}

TEST(GaugeGeometry, CenterStyleOddSweepStartsOnAHalfDegree) {
  const auto g = gaugeGeometry(TStyle::CenterStyle, 91, 225, 180, 1, 10);
  // (180 − 91) / 2 = 44.5; the start is not rounded to a whole degree.
  EXPECT_DOUBLE_EQ(g.startAngle, 44.5);
}

TEST(GaugeGeometry, CenterStyleWideSweepOfTheLiveDials) {
  // The live window's dials: 155 × 155, margin 15, sweep 280, drawn at k = 2.
  const auto g = gaugeGeometry(TStyle::CenterStyle, 280, 310, 310, 2, 15);
  // (180 − 280) / 2 = −50, below the left horizontal.
  EXPECT_DOUBLE_EQ(g.startAngle, -50);
  EXPECT_DOUBLE_EQ(g.pivot.x, 155);
  EXPECT_DOUBLE_EQ(g.pivot.y, 155);
  EXPECT_DOUBLE_EQ(g.radius, 125);  // (310 − 60) / 2
  // Starts at the lower left, passes over the top, ends at the lower right.
  const auto start = pointAt(g, g.startAngle, g.radius);
  const auto top = pointAt(g, 90, g.radius);
  const auto end = pointAt(g, g.startAngle + g.sweep, g.radius);
  EXPECT_LT(start.x, g.pivot.x);
  EXPECT_GT(start.y, g.pivot.y);
  EXPECT_NEAR(top.x, 155, kEps);
  // 90 degrees is straight above the pivot, 155 − 125 = 30.
  EXPECT_NEAR(top.y, 30, kEps);
  EXPECT_GT(end.x, g.pivot.x);
  EXPECT_NEAR(end.y, start.y, kEps);
  EXPECT_NEAR(start.x, 155 - 125 * std::cos(50 * std::numbers::pi / 180), kEps);
  EXPECT_NEAR(start.y, 155 + 125 * std::sin(50 * std::numbers::pi / 180), kEps);
}

// A sweep of exactly 180 already takes the wide rule: start 0, pivot at half the height, radius
// (225 − 2 × 10) / 2.
TEST(GaugeGeometry, HalfCircleUsesTheWideRule) {
  const auto g = gaugeGeometry(TStyle::CenterStyle, 180, 225, 180, 1, 10);
  EXPECT_DOUBLE_EQ(g.startAngle, 0);
  EXPECT_DOUBLE_EQ(g.pivot.y, 90);
  EXPECT_DOUBLE_EQ(g.radius, 102.5);
}

// Corner styles put the pivot at a lower corner inset by the margin, (10, 170) or (215, 170), with
// a radius of 225 − 2 × 10 = 205; the right style's 90 degrees run from the left to the top.
TEST(GaugeGeometry, LeftAndRightStyles) {
  const auto left = gaugeGeometry(TStyle::LeftStyle, 90, 225, 180, 1, 10);
  EXPECT_DOUBLE_EQ(left.startAngle, 90);
  EXPECT_EQ(left.pivot, (PointD{10, 170}));
  EXPECT_DOUBLE_EQ(left.radius, 205);
  const auto right = gaugeGeometry(TStyle::RightStyle, 120, 225, 180, 1, 10);
  EXPECT_DOUBLE_EQ(right.startAngle, 0);
  EXPECT_DOUBLE_EQ(right.sweep, 90);  // limited
  EXPECT_EQ(right.pivot, (PointD{215, 170}));
  EXPECT_DOUBLE_EQ(right.radius, 205);
  // Left style: the scale runs from straight up to the right.
  const auto up = pointAt(left, 90, left.radius);
  EXPECT_NEAR(up.x, 10, kEps);
  EXPECT_NEAR(up.y, -35, kEps);
  const auto across = pointAt(left, 180, left.radius);
  EXPECT_NEAR(across.x, 215, kEps);
  EXPECT_NEAR(across.y, 170, kEps);
}

// At factor 2 the margin of 10 becomes 20, giving pivot (20, 360 − 20) and radius 450 − 2 × 20.
TEST(GaugeGeometry, MarginScalesWithTheDrawingFactor) {
  const auto g = gaugeGeometry(TStyle::LeftStyle, 90, 450, 360, 2, 10);
  EXPECT_EQ(g.pivot, (PointD{20, 340}));
  EXPECT_DOUBLE_EQ(g.radius, 410);
}

// valueAngle maps the scale from its start to its end linearly onto the start angle through start
// plus sweep.
TEST(GaugeGeometry, AngleOfAValue) {
  const auto g = gaugeGeometry(TStyle::CenterStyle, 280, 310, 310, 2, 15);
  EXPECT_DOUBLE_EQ(valueAngle(g, 0, 0, 65), -50);
  EXPECT_DOUBLE_EQ(valueAngle(g, 65, 0, 65), 230);
  EXPECT_NEAR(valueAngle(g, 23.45, 0, 65), -50 + 23.45 * 280 / 65, kEps);
  EXPECT_DOUBLE_EQ(valueAngle(g, -30, -30, 120), -50);
  EXPECT_DOUBLE_EQ(valueAngle(g, 45, -30, 120), 90);  // the middle of −30..120 at the top
  EXPECT_DOUBLE_EQ(valueAngle(g, 10, 5, 5), -50);     // an empty scale stays at its start
}

// Main ticks split the sweep into the given number of intervals; with 13 intervals, sub-tick index
// 65 lands on the end and index 1 one sixty-fifth of the sweep in.
TEST(GaugeGeometry, TicksAndTheirValues) {
  const auto g = gaugeGeometry(TStyle::CenterStyle, 280, 310, 310, 2, 15);
  EXPECT_DOUBLE_EQ(mainTickAngle(g, 0, 13), -50);
  EXPECT_DOUBLE_EQ(mainTickAngle(g, 13, 13), 230);
  EXPECT_DOUBLE_EQ(subTickAngle(g, 65, 13), 230);
  EXPECT_NEAR(subTickAngle(g, 1, 13), -50 + 280.0 / 65, kEps);
  for (int i = 0; i <= 13; ++i) {
    EXPECT_DOUBLE_EQ(mainTickValue(0, 65, i, 13), 5.0 * i);
  }
  // −30 + 150 / 12 = −17.5.
  EXPECT_DOUBLE_EQ(mainTickValue(-30, 120, 1, 12), -17.5);
  EXPECT_DOUBLE_EQ(mainTickAngle(g, 3, 0), -50);  // no intervals: no division by zero
  EXPECT_DOUBLE_EQ(captionAngle(g), 90);
}

// The painter angle is 180 minus the dial angle, measured counter-clockwise from the right.
TEST(GaugeGeometry, PainterAngles) {
  EXPECT_DOUBLE_EQ(eastCounterClockwise(0), 180);    // left
  EXPECT_DOUBLE_EQ(eastCounterClockwise(90), 90);    // top
  EXPECT_DOUBLE_EQ(eastCounterClockwise(-50), 230);  // lower left
}

}  // namespace
}  // namespace zelt
