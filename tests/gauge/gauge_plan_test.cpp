/*
 * Checks that planFace and planNeedle turn a GaugeModel's settings into a drawing plan: size,
 * scale factor, frame, coloured zones, ticks, labels, caption, readout and needle. Expected
 * positions are worked out by hand in degrees and compared within a tolerance. liveTachometer
 * builds one tachometer dial that several tests reuse and then adjust. An angle θ places a point
 * at (pivot.x − r·cos θ, pivot.y − r·sin θ), and the dial's angle is spread evenly about 90°, so
 * 120° runs from 30° to 150° and 280° from −50° to 230°.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "gauge/gauge_plan.h"

namespace zelt {
namespace {

// Tolerance for sums of doubles such as trigonometric positions, where exact equality would fail
// on rounding.
constexpr double kEps = 1e-9;

// std::cos and std::sin take radians, so these convert the degree angles the expectations are
// written in.
double cosd(double degrees) {
  return std::cos(degrees * std::numbers::pi / 180.0);
}
double sind(double degrees) {
  return std::sin(degrees * std::numbers::pi / 180.0);
}

// A dial of the live window with its common settings and the tachometer's scale.
GaugeModel liveTachometer() {
  GaugeModel rpm;
  // At 155×155 the plan reports k = 2, which doubles pen widths, radii and font increases in the
  // tests below.
  rpm.resize(155, 155);
  rpm.setAngle(280);
  rpm.setMargin(15);
  rpm.setCenterRadius(3);
  rpm.setCircleRadius(2);
  rpm.setArrowWidth(3);
  rpm.setLengthMainTicks(10);
  rpm.setLengthSubTicks(5);
  rpm.setAntiAliased(TAntialiased::aaBiline);
  rpm.setFaceOptions({TFaceOption::ShowCircles, TFaceOption::ShowMainTicks, TFaceOption::ShowIndicatorMin,
                      TFaceOption::ShowIndicatorMid, TFaceOption::ShowIndicatorMax, TFaceOption::ShowValues,
                      TFaceOption::ShowCenter, TFaceOption::ShowFrame, TFaceOption::Show3D,
                      TFaceOption::ShowCaption});
  rpm.setCaption("RPMх100");
  rpm.setCaptionD("об/мин");
  rpm.setPosScale(100);
  rpm.setScale(195);
  rpm.setIndMaximum(60);
  rpm.setIndMinimum(50);
  rpm.setNumberMainTicks(13);
  // "Ограничение шкалы оборотов тахометра" = 6510.
  rpm.setScale(65);
  rpm.setIndMaximum(55);
  rpm.setIndMinimum(50);
  return rpm;
}

// A default model gives a 225×180 control with k = 1, radius 118, pivot (112.5, 149) and the
// 30°–150° arc that these expectations use.
TEST(GaugeFacePlan, DefaultControl) {
  const GaugeModel g;
  const auto plan = planFace(g);
  EXPECT_EQ(plan.k, 1);
  EXPECT_EQ(plan.width, 225);
  EXPECT_EQ(plan.height, 180);
  EXPECT_EQ(plan.background, vcl::kBtnFace);
  EXPECT_EQ(plan.frame.kind, FrameKind::Bevel);
  EXPECT_EQ(plan.frame.penWidth, 2);
  EXPECT_EQ(plan.frame.topLeftColor, vcl::kBtnShadow);
  EXPECT_EQ(plan.frame.bottomRightColor, vcl::kBtnHighlight);
  ASSERT_TRUE(plan.marginRect.has_value());
  EXPECT_EQ(*plan.marginRect, (RectD{10, 10, 215, 170}));

  // Only the maximum zone by default: θ(80) = 30 + 80 × 120 / 140 to the end, 150.
  ASSERT_EQ(plan.zones.size(), 1u);
  EXPECT_EQ(plan.zones[0].color, vcl::kRed);
  // θ(80) = 30 + 80 × 120 / 140 ≈ 98.57°, with 140 being the end of the default scale.
  EXPECT_NEAR(plan.zones[0].fromAngle, 30 + 80.0 * 120 / 140, kEps);
  EXPECT_DOUBLE_EQ(plan.zones[0].toAngle, 150);
  EXPECT_EQ(plan.zonePenWidth, 8);

  EXPECT_EQ(plan.subTicks.size(), 36u);  // 5 × 7 + 1
  EXPECT_EQ(plan.mainTicks.size(), 8u);
  EXPECT_TRUE(plan.circles.empty());
  ASSERT_EQ(plan.labels.size(), 8u);
  const char* expected[] = {"0", "20", "40", "60", "80", "100", "120", "140"};
  for (std::size_t i = 0; i < 8; ++i) EXPECT_EQ(plan.labels[i].text, expected[i]);

  // Label 0 at θ = 30: centre x = 112.5 − cos 30° × (118 − 15 − 8 − 0), top = 149 − sin 30° × 95.
  EXPECT_NEAR(plan.labels[0].centerX, 112.5 - cosd(30) * 95, kEps);
  EXPECT_NEAR(plan.labels[0].top, 149 - 0.5 * 95, kEps);
  // Label 3 moves in by 3 pixels horizontally only.
  const double theta3 = 30 + 3 * 120.0 / 7;
  // Only centerX uses the reduced distance 92 (95 − 3); top keeps 95.
  EXPECT_NEAR(plan.labels[3].centerX, 112.5 - cosd(theta3) * (95 - 3), kEps);
  EXPECT_NEAR(plan.labels[3].top, 149 - sind(theta3) * 95, kEps);

  // Main tick 0 from distance 118 − 15 to 118.
  EXPECT_NEAR(plan.mainTicks[0].from.x, 112.5 - 103 * cosd(30), kEps);
  EXPECT_NEAR(plan.mainTicks[0].to.y, 149 - 118 * 0.5, kEps);
  // Sub-tick from distance 118 − 8.
  EXPECT_NEAR(plan.subTicks[0].from.x, 112.5 - 110 * cosd(30), kEps);

  ASSERT_TRUE(plan.caption.has_value());
  const auto& c = *plan.caption;
  EXPECT_EQ(c.caption.text, "mV");
  EXPECT_NEAR(c.caption.centerX, 112.5, kEps);
  // The caption sits a third of the radius above the pivot and the unit a ninth below it.
  EXPECT_NEAR(c.caption.top, 149 - 118.0 / 3, kEps);
  EXPECT_NEAR(c.captionD.top, 149 + 118.0 / 9, kEps);
  EXPECT_EQ(c.captionFontIncrease, 3);   // 118 div 30
  EXPECT_EQ(c.readoutFontIncrease, 23);  // 118 div 5
  EXPECT_EQ(c.readout, "0");
  EXPECT_EQ(c.readoutBottom, 177);
  EXPECT_EQ(c.readoutColor, vcl::kBlack);
}

TEST(GaugeFacePlan, FrameWithout3DIsARectangleInButtonText) {
  GaugeModel g;
  g.setFaceOptions({TFaceOption::ShowFrame});
  auto plan = planFace(g);
  EXPECT_EQ(plan.frame.kind, FrameKind::Rectangle);
  EXPECT_EQ(plan.frame.penWidth, 1);
  EXPECT_EQ(plan.frame.topLeftColor, vcl::kBtnText);
  EXPECT_FALSE(plan.marginRect.has_value());
  EXPECT_FALSE(plan.caption.has_value());
  EXPECT_TRUE(plan.zones.empty());
  EXPECT_TRUE(plan.labels.empty());
  EXPECT_TRUE(plan.mainTicks.empty());
  EXPECT_TRUE(plan.subTicks.empty());

  g.setFaceOptions({});
  plan = planFace(g);
  EXPECT_EQ(plan.frame.kind, FrameKind::None);
}

// Position 7000 is past 65 × 100 = 6500, so the background switches to kOverRangeFace.
TEST(GaugeFacePlan, LiveTachometerAtDoubleSize) {
  GaugeModel rpm = liveTachometer();
  rpm.setPosition(7000);
  const auto plan = planFace(rpm);
  EXPECT_EQ(plan.k, 2);
  EXPECT_EQ(plan.width, 310);
  EXPECT_EQ(plan.background, kOverRangeFace);
  EXPECT_EQ(plan.frame.penWidth, 4);
  EXPECT_FALSE(plan.marginRect.has_value());
  EXPECT_EQ(plan.zonePenWidth, 16);
  EXPECT_EQ(plan.tickPenWidth, 2);

  // Zones 55–65, 50–55 and 0–50 on a scale from −50° to 230°.
  ASSERT_EQ(plan.zones.size(), 3u);
  EXPECT_EQ(plan.zones[0].color, vcl::kRed);
  // Each zone edge is −50 + value × 280 / 65; 55 gives about 186.9° and 50 about 165.4°.
  EXPECT_NEAR(plan.zones[0].fromAngle, -50 + 55 * 280.0 / 65, kEps);
  EXPECT_DOUBLE_EQ(plan.zones[0].toAngle, 230);
  EXPECT_EQ(plan.zones[1].color, vcl::kYellow);
  EXPECT_NEAR(plan.zones[1].fromAngle, -50 + 50 * 280.0 / 65, kEps);
  EXPECT_NEAR(plan.zones[1].toAngle, -50 + 55 * 280.0 / 65, kEps);
  EXPECT_EQ(plan.zones[2].color, vcl::kGreen);
  EXPECT_DOUBLE_EQ(plan.zones[2].fromAngle, -50);
  EXPECT_NEAR(plan.zones[2].toAngle, -50 + 50 * 280.0 / 65, kEps);

  // ShowSubTicks is not among the tachometer's face options, so no sub-ticks are planned.
  EXPECT_TRUE(plan.subTicks.empty());
  // 13 main intervals over 0–65 give 14 labels, stepping by 5.
  ASSERT_EQ(plan.labels.size(), 14u);
  for (std::size_t i = 0; i < plan.labels.size(); ++i) {
    EXPECT_EQ(plan.labels[i].text, std::to_string(5 * i));
  }
  ASSERT_EQ(plan.circles.size(), 14u);
  EXPECT_EQ(plan.circles[0].radius, 4);  // k × 2
  EXPECT_NEAR(plan.circles[0].center.x, 155 - 125 * cosd(-50), kEps);
  EXPECT_NEAR(plan.circles[0].center.y, 155 - 125 * sind(-50), kEps);

  ASSERT_TRUE(plan.caption.has_value());
  EXPECT_EQ(plan.caption->caption.text, "RPMх100");
  EXPECT_EQ(plan.caption->captionD.text, "об/мин");
  EXPECT_EQ(plan.caption->readout, "7000");
  EXPECT_EQ(plan.caption->captionFontIncrease, 4);   // 125 div 30
  EXPECT_EQ(plan.caption->readoutFontIncrease, 25);  // 125 div 5
  EXPECT_EQ(plan.caption->readoutBottom, 307);
}

// With the minimum and maximum indicators both at 55, the yellow band would have no width, so only
// the red and green zones remain.
TEST(GaugeFacePlan, AdvanceDialDrawsNoMiddleZone) {
  GaugeModel uoz = liveTachometer();
  uoz.setPosScale(1);
  uoz.setScale(60);
  uoz.setIndMaximum(55);
  uoz.setIndMinimum(55);
  const auto plan = planFace(uoz);
  ASSERT_EQ(plan.zones.size(), 2u);
  EXPECT_EQ(plan.zones[0].color, vcl::kRed);
  EXPECT_EQ(plan.zones[1].color, vcl::kGreen);
}

// One decimal with ',' as the separator turns the value 0 into "0,0". Scale 5 over 5 intervals
// gives 6 labels.
TEST(GaugeFacePlan, LabelsWithDecimalsUseTheSeparator) {
  GaugeModel g;
  g.setDecimal(1);
  g.setDecimalSeparator(',');
  g.setScale(5);
  g.setNumberMainTicks(5);
  const auto plan = planFace(g);
  ASSERT_EQ(plan.labels.size(), 6u);
  EXPECT_EQ(plan.labels[0].text, "0,0");
  EXPECT_EQ(plan.labels[5].text, "5,0");
}

// With zero main intervals the plan has no ticks and no labels at all.
TEST(GaugeFacePlan, NoMainIntervalsDrawsNoTicks) {
  GaugeModel g;
  g.setNumberMainTicks(0);
  const auto plan = planFace(g);
  EXPECT_TRUE(plan.subTicks.empty());
  EXPECT_TRUE(plan.mainTicks.empty());
  EXPECT_TRUE(plan.labels.empty());
}

TEST(GaugeNeedlePlan, FromThePivotToTheValue) {
  GaugeModel rpm = liveTachometer();
  rpm.setPosition(2345);
  const auto needle = planNeedle(rpm);
  // 2345 / posScale 100 = 23.45, so θ = −50 + 23.45 × 280 / 65 ≈ 51.0°.
  const double theta = -50 + 23.45 * 280 / 65;
  EXPECT_EQ(needle.line.from, (PointD{155, 155}));
  EXPECT_NEAR(needle.line.to.x, 155 - 125 * cosd(theta), 1e-6);
  EXPECT_NEAR(needle.line.to.y, 155 - 125 * sind(theta), 1e-6);
  EXPECT_EQ(needle.penWidth, 6);  // k × 3
  ASSERT_TRUE(needle.center.has_value());
  EXPECT_EQ(needle.center->radius, 6);  // k × 3
  EXPECT_EQ(needle.center->center, (PointD{155, 155}));

  rpm.setPosition(7000);  // parked at the end
  const auto parked = planNeedle(rpm);
  // 70 is past the scale's end at 65, so the tip is held at 230°, the end angle, rather than
  // sweeping further.
  EXPECT_NEAR(parked.line.to.x, 155 - 125 * cosd(230), 1e-6);
  EXPECT_NEAR(parked.line.to.y, 155 - 125 * sind(230), 1e-6);
}

TEST(GaugeNeedlePlan, TemperatureBelowTheStartPointsAtTheStart) {
  GaugeModel tmp;
  tmp.setAngle(280);
  tmp.setScale(120);
  // The scale runs from −30 to 90, so −40 lies below its start.
  tmp.setPosBegin(-30);
  tmp.setFaceOptions({});
  tmp.setPosition(-40);
  const auto needle = planNeedle(tmp);
  const auto g = gaugeGeometry(tmp);
  // The expected tip is taken from the model's own geometry, so the test needs no hand-computed
  // angle.
  const auto start = pointAt(g, g.startAngle, g.radius);
  EXPECT_NEAR(needle.line.to.x, start.x, 1e-9);
  EXPECT_NEAR(needle.line.to.y, start.y, 1e-9);
  // The face options are empty, so ShowCenter is off and the needle gets no centre cap.
  EXPECT_FALSE(needle.center.has_value());
}

}  // namespace
}  // namespace zelt
