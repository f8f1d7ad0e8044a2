/*
 * Tests GaugeModel, the state of a dial: colours, sweep and style, scale and zone limits, the
 * position, the text and face colour derived from them, and two revision counters that setters
 * bump to say whether the scale picture or only the needle must be redrawn. Position is a raw
 * reading; needleValue divides it by PosScale and holds it between PosBegin and Scale, while
 * readoutText shows the raw reading unclamped. The over-range limit is Scale × PosScale, and above
 * it the face takes the over-range colour until a later reading falls back. Setters refuse or pull
 * in values so that the zone limits stay above PosBegin and below Scale.
 */
#include <gtest/gtest.h>

#include "gauge/gauge_model.h"

namespace zelt {
namespace {

// The tachometer after "Ограничение шкалы оборотов тахометра" = 6510.
GaugeModel tachometer() {
  // Raw rpm over PosScale 100 on Scale 65 gives a dial of 0..65, an over-range limit of 6500 and
  // 13 main intervals of 500 rpm each.
  GaugeModel rpm;
  rpm.setPosScale(100);
  rpm.setScale(65);
  rpm.setPosBegin(0);
  rpm.setNumberMainTicks(13);
  return rpm;
}

// Pins every default so that a dial built without settings always looks the same; the over-range
// limit 140 is Scale 140 × PosScale 1.
TEST(GaugeDefaults, ControlCreatedWithoutSettings) {
  const GaugeModel g;
  EXPECT_EQ(g.minColor(), vcl::kGreen);
  EXPECT_EQ(g.midColor(), vcl::kYellow);
  EXPECT_EQ(g.maxColor(), vcl::kRed);
  EXPECT_EQ(g.faceColor(), vcl::kBtnFace);
  EXPECT_EQ(g.normalFaceColor(), vcl::kBtnFace);
  EXPECT_EQ(g.ticksColor(), vcl::kBlack);
  EXPECT_EQ(g.valueColor(), vcl::kBlack);
  EXPECT_EQ(g.captionColor(), vcl::kBlack);
  EXPECT_EQ(g.arrowColor(), vcl::kBlack);
  EXPECT_EQ(g.marginColor(), vcl::kBlack);
  EXPECT_EQ(g.centerColor(), vcl::kGray);
  EXPECT_EQ(g.circleColor(), vcl::kBlue);
  EXPECT_EQ(g.centerRadius(), 8);
  EXPECT_EQ(g.circleRadius(), 3);
  EXPECT_EQ(g.angle(), 120);
  EXPECT_EQ(g.margin(), 10);
  EXPECT_EQ(g.style(), TStyle::CenterStyle);
  EXPECT_EQ(g.decimal(), 0);
  EXPECT_EQ(g.arrowWidth(), 1);
  EXPECT_EQ(g.numberMainTicks(), 7);
  EXPECT_EQ(g.lengthMainTicks(), 15);
  EXPECT_EQ(g.lengthSubTicks(), 8);
  EXPECT_EQ(g.faceOptions(), kDefaultFaceOptions);
  EXPECT_FALSE(g.faceOptions().contains(TFaceOption::ShowCircles));
  EXPECT_FALSE(g.faceOptions().contains(TFaceOption::ShowIndicatorMin));
  EXPECT_FALSE(g.faceOptions().contains(TFaceOption::ShowIndicatorMid));
  EXPECT_TRUE(g.faceOptions().contains(TFaceOption::ShowIndicatorMax));
  EXPECT_EQ(g.position(), 0);
  EXPECT_EQ(g.posScale(), 1);
  EXPECT_EQ(g.scale(), 140);
  EXPECT_EQ(g.posBegin(), 0);
  EXPECT_EQ(g.indMaximum(), 80);
  EXPECT_EQ(g.indMinimum(), 30);
  EXPECT_EQ(g.caption(), "mV");
  EXPECT_EQ(g.captionD(), "");
  EXPECT_EQ(g.antiAliased(), TAntialiased::aaNone);
  EXPECT_EQ(g.drawingFactor(), 1);
  EXPECT_EQ(g.size(), (GaugeSize{225, 180}));
  EXPECT_EQ(g.overRangeLimit(), 140);
  EXPECT_EQ(g.readoutText(), "0");
}

TEST(GaugeTachometer, NeedleReadoutAndOverRange) {
  GaugeModel rpm = tachometer();
  EXPECT_EQ(rpm.overRangeLimit(), 6500);

  // 2345 / 100 = 23.45 on the needle, while the readout keeps the raw 2345.
  rpm.setPosition(2345);
  EXPECT_NEAR(rpm.needleValue(), 23.45, 1e-9);
  EXPECT_EQ(rpm.readoutText(), "2345");
  EXPECT_EQ(rpm.faceColor(), rpm.normalFaceColor());
  EXPECT_FALSE(rpm.overRange());

  // Above 6500 the face turns magenta and the needle stops at the end, 65, while the normal face
  // colour is kept for the return.
  rpm.setPosition(7000);
  EXPECT_EQ(rpm.faceColor(), (Rgb{255, 0, 255}));
  EXPECT_TRUE(rpm.overRange());
  EXPECT_DOUBLE_EQ(rpm.needleValue(), 65);
  EXPECT_EQ(rpm.readoutText(), "7000");
  EXPECT_EQ(rpm.normalFaceColor(), vcl::kBtnFace);

  // Back under the limit the face goes back to the normal colour and the needle moves freely
  // again.
  rpm.setPosition(6000);
  EXPECT_EQ(rpm.faceColor(), vcl::kBtnFace);
  EXPECT_DOUBLE_EQ(rpm.needleValue(), 60);
}

TEST(GaugeTachometer, ExactlyTheLimitIsNotOverRange) {
  GaugeModel rpm = tachometer();
  // The check is strictly above the limit, so 6500 still reads as normal.
  rpm.setPosition(6500);
  EXPECT_FALSE(rpm.overRange());
  EXPECT_DOUBLE_EQ(rpm.needleValue(), 65);
}

TEST(GaugeTemperature, BelowTheStartParksTheNeedleAtTheStartAndShowsTheValue) {
  GaugeModel tmp;
  tmp.setScale(120);
  tmp.setPosBegin(-30);
  EXPECT_EQ(tmp.position(), -30);  // PosBegin resets Position
  EXPECT_DOUBLE_EQ(tmp.needleValue(), -30);
  EXPECT_EQ(tmp.readoutText(), "-30");
  EXPECT_EQ(tmp.lowerClamp(), -30);

  // −40 lies below the start: the needle is parked at −30, the readout keeps −40, and being below
  // the start is not over range.
  tmp.setPosition(-40);
  EXPECT_DOUBLE_EQ(tmp.needleValue(), -30);
  EXPECT_EQ(tmp.readoutText(), "-40");
  EXPECT_EQ(tmp.faceColor(), vcl::kBtnFace);

  // 85 lies inside −30..120 and reaches the needle unchanged.
  tmp.setPosition(85);
  EXPECT_DOUBLE_EQ(tmp.needleValue(), 85);
}

// Values with a fraction get one decimal, rounded half away from zero, so −2.25 becomes −2.3; the
// separator set on the model applies to every later readout.
TEST(GaugeReadout, OneDecimalOnlyForFractionalValues) {
  GaugeModel g;
  g.setPosition(13.5F);
  EXPECT_EQ(g.readoutText(), "13.5");
  g.setPosition(14);
  EXPECT_EQ(g.readoutText(), "14");
  g.setPosition(0.1F);
  EXPECT_EQ(g.readoutText(), "0.1");
  g.setPosition(-2.25F);
  EXPECT_EQ(g.readoutText(), "-2.3");
  g.setDecimalSeparator(',');
  EXPECT_EQ(g.readoutText(), "-2,3");
  g.setPosition(13.5F);
  EXPECT_EQ(g.readoutText(), "13,5");
}

TEST(GaugePosition, SameValueChangesNothing) {
  GaugeModel g;
  g.setPosition(50);
  const auto scale = g.scaleRevision();
  const auto needle = g.needleRevision();
  // The same value again moves neither counter.
  g.setPosition(50);
  EXPECT_EQ(g.scaleRevision(), scale);
  EXPECT_EQ(g.needleRevision(), needle);
  g.setPosition(51);
  EXPECT_GT(g.scaleRevision(), scale);  // readout and face colour live in the scale picture
  EXPECT_GT(g.needleRevision(), needle);
}

TEST(GaugeScale, MovesTheZonesOnTheWay) {
  GaugeModel g;
  g.setScale(195);
  g.setIndMaximum(60);
  g.setIndMinimum(50);
  EXPECT_EQ(g.indMaximum(), 60);
  EXPECT_EQ(g.indMinimum(), 50);

  // Shrinking Scale to 65 keeps IndMaximum 60, which is still below it, while IndMinimum ends at
  // 5.
  g.setScale(65);
  EXPECT_EQ(g.indMaximum(), 60);
  EXPECT_EQ(g.indMinimum(), 5);

  g.setIndMaximum(55);
  g.setIndMinimum(50);
  EXPECT_EQ(g.indMinimum(), 50);
  EXPECT_EQ(g.indMaximum(), 55);
  EXPECT_EQ(g.scale(), 65);
}

TEST(GaugeScale, EndBelowTheMaximumZonePullsItIn) {
  GaugeModel g;  // IndMaximum 80, IndMinimum 30
  g.setScale(65);
  // Scale 65 is below IndMaximum 80, so IndMaximum is pulled just under Scale and IndMinimum drops
  // to just above PosBegin 0.
  EXPECT_DOUBLE_EQ(g.indMaximum(), 64.9);
  EXPECT_NEAR(g.indMinimum(), 0.1, 1e-9);
}

// Scale of 0 or below is refused, yet each call still bumps the scale revision, so two calls give
// revision + 2.
TEST(GaugeScale, ZeroOrNegativeIsNotStoredButRedraws) {
  GaugeModel g;
  const auto revision = g.scaleRevision();
  g.setScale(0);
  EXPECT_EQ(g.scale(), 140);
  g.setScale(-5);
  EXPECT_EQ(g.scale(), 140);
  EXPECT_EQ(g.overRangeLimit(), 140);
  EXPECT_EQ(g.scaleRevision(), revision + 2);
}

TEST(GaugeZones, GuardedSetters) {
  GaugeModel g;          // Scale 140, IndMaximum 80, IndMinimum 30, PosBegin 0
  g.setIndMaximum(140);  // not below Scale
  EXPECT_EQ(g.indMaximum(), 80);
  g.setIndMaximum(30);  // not above IndMinimum
  EXPECT_EQ(g.indMaximum(), 80);
  g.setIndMaximum(100);
  EXPECT_EQ(g.indMaximum(), 100);
  g.setIndMinimum(0);  // not above PosBegin
  EXPECT_EQ(g.indMinimum(), 30);
  g.setIndMinimum(140);
  EXPECT_EQ(g.indMinimum(), 30);
  g.setIndMinimum(120);  // above IndMaximum is allowed: the middle zone then disappears
  EXPECT_EQ(g.indMinimum(), 120);
}

// Equal limits leave an empty middle zone; each zone also needs its face option, and the default
// options show only the maximum zone.
TEST(GaugeZones, EqualLimitsDrawNoMiddleZone) {
  GaugeModel g;
  TFaceOptions all = kDefaultFaceOptions;
  all.insert(TFaceOption::ShowIndicatorMin).insert(TFaceOption::ShowIndicatorMid);
  g.setFaceOptions(all);
  g.setScale(60);
  g.setIndMaximum(55);
  g.setIndMinimum(55);
  EXPECT_EQ(g.indMaximum(), 55);
  EXPECT_EQ(g.indMinimum(), 55);
  EXPECT_FALSE(g.showsMidZone());
  EXPECT_TRUE(g.showsMinZone());
  EXPECT_TRUE(g.showsMaxZone());
  g.setIndMinimum(50);
  EXPECT_TRUE(g.showsMidZone());
  g.setFaceOptions(kDefaultFaceOptions);
  EXPECT_FALSE(g.showsMidZone());
  EXPECT_FALSE(g.showsMinZone());
}

// PosScale counts as a redraw even when unchanged, and the over-range limit is only recomputed by
// setScale: after PosScale 10 it stays 140 until Scale 150 gives 1500, and 750 then puts the
// needle at 75.
TEST(GaugePosScale, StoredEvenWhenUnchangedAndTheLimitWaitsForScale) {
  GaugeModel g;
  auto revision = g.scaleRevision();
  g.setPosScale(1);
  EXPECT_EQ(g.scaleRevision(), revision + 1);
  g.setPosScale(10);
  EXPECT_EQ(g.overRangeLimit(), 140);
  g.setScale(150);
  EXPECT_EQ(g.overRangeLimit(), 1500);
  g.setPosition(750);
  EXPECT_DOUBLE_EQ(g.needleValue(), 75);
}

TEST(GaugePosBegin, ResetsThePositionAndClampsBelow) {
  GaugeModel g;
  g.setPosition(70);
  g.setPosBegin(20);
  EXPECT_EQ(g.position(), 20);
  EXPECT_DOUBLE_EQ(g.needleValue(), 20);
  EXPECT_EQ(g.readoutText(), "20");
  // 5 lies below the start of 20: the needle stays at 20 while the readout shows 5.
  g.setPosition(5);
  EXPECT_DOUBLE_EQ(g.needleValue(), 20);
  EXPECT_EQ(g.readoutText(), "5");
}

// The sweep must be above 10 and at most 360; 10 itself is refused.
TEST(GaugeAngle, OutsideTenToThreeSixtyIsIgnored) {
  GaugeModel g;
  g.setAngle(5);
  EXPECT_EQ(g.angle(), 120);
  g.setAngle(400);
  EXPECT_EQ(g.angle(), 120);
  g.setAngle(10);
  EXPECT_EQ(g.angle(), 120);
  g.setAngle(11);
  EXPECT_EQ(g.angle(), 11);
  g.setAngle(360);
  EXPECT_EQ(g.angle(), 360);
}

// Left and right styles cut the sweep to 90 at once and refuse anything wider; going back to the
// centre style keeps the current 60 and accepts 280 again.
TEST(GaugeAngle, CornerStylesLimitTheSweepToNinety) {
  GaugeModel g;
  g.setStyle(TStyle::LeftStyle);
  EXPECT_EQ(g.angle(), 90);
  g.setAngle(280);
  EXPECT_EQ(g.angle(), 90);
  g.setAngle(60);
  EXPECT_EQ(g.angle(), 60);
  g.setStyle(TStyle::CenterStyle);
  EXPECT_EQ(g.angle(), 60);
  g.setAngle(280);
  EXPECT_EQ(g.angle(), 280);
  g.setStyle(TStyle::RightStyle);
  EXPECT_EQ(g.angle(), 90);
}

// Arrow width is held to 1..5, and only the needle counter moves.
TEST(GaugeArrowWidth, ClampedAndRedrawsOnlyTheNeedle) {
  GaugeModel g;
  const auto scale = g.scaleRevision();
  const auto needle = g.needleRevision();
  g.setArrowWidth(9);
  EXPECT_EQ(g.arrowWidth(), 5);
  EXPECT_EQ(g.scaleRevision(), scale);
  EXPECT_EQ(g.needleRevision(), needle + 1);
  g.setArrowWidth(0);
  EXPECT_EQ(g.arrowWidth(), 1);
  g.setArrowWidth(-3);
  EXPECT_EQ(g.arrowWidth(), 1);
  g.setArrowWidth(3);
  EXPECT_EQ(g.arrowWidth(), 3);
}

// resize returns the size actually taken, with each side raised to at least 60 wide and 50 high.
TEST(GaugeSize, NeverBelowSixtyByFifty) {
  GaugeModel g;
  EXPECT_EQ(g.resize(40, 40), (GaugeSize{60, 50}));
  EXPECT_EQ(g.size(), (GaugeSize{60, 50}));
  EXPECT_EQ(g.resize(155, 155), (GaugeSize{155, 155}));
  EXPECT_EQ(g.resize(300, 20), (GaugeSize{300, 50}));
}

// setFaceColor sets the normal colour as well; the face shows the new colour even while over
// range, until the next position checks the limit again.
TEST(GaugeFaceColor, SetsBothTheCurrentAndTheNormalColour) {
  GaugeModel g;
  g.setPosition(500);  // above 140
  EXPECT_EQ(g.faceColor(), kOverRangeFace);
  g.setFaceColor(vcl::kCream);
  EXPECT_EQ(g.faceColor(), vcl::kCream);
  EXPECT_EQ(g.normalFaceColor(), vcl::kCream);
  g.setPosition(600);
  EXPECT_EQ(g.faceColor(), kOverRangeFace);
  g.setPosition(10);
  EXPECT_EQ(g.faceColor(), vcl::kCream);
}

// Setters given their current value leave the scale revision alone; switching to aaQuadral sets
// drawing factor 4 and bumps it, and fontChanged bumps it too.
TEST(GaugeSetters, EqualValuesDoNotRedraw) {
  GaugeModel g;
  const auto revision = g.scaleRevision();
  g.setMinColor(vcl::kGreen);
  g.setMargin(10);
  g.setCaption("mV");
  g.setAntiAliased(TAntialiased::aaNone);
  g.resize(225, 180);
  g.setScale(140);
  g.setPosBegin(0);
  EXPECT_EQ(g.scaleRevision(), revision);
  g.setAntiAliased(TAntialiased::aaQuadral);
  EXPECT_EQ(g.drawingFactor(), 4);
  EXPECT_EQ(g.scaleRevision(), revision + 1);
  g.fontChanged();
  EXPECT_EQ(g.scaleRevision(), revision + 2);
}

// Each anti-aliasing level draws at 1 to 4 times the display size.
TEST(GaugeFactor, OneToFour) {
  EXPECT_EQ(drawingFactor(TAntialiased::aaNone), 1);
  EXPECT_EQ(drawingFactor(TAntialiased::aaBiline), 2);
  EXPECT_EQ(drawingFactor(TAntialiased::aaTriline), 3);
  EXPECT_EQ(drawingFactor(TAntialiased::aaQuadral), 4);
}

}  // namespace
}  // namespace zelt
