/*
 * TA3nalogGauge draws its dial into an off-screen picture, and the tests inspect that picture's
 * pixels rather than the screen. A static scale layer is cached and counted by scaleCacheBuilds,
 * while the needle and readout are redrawn on each position change, so many tests assert when a
 * setter does or does not force a rebuild. Drawing happens on a work picture enlarged by
 * drawingFactor and reduced to the shown size, which the reduction test checks pixel by pixel.
 * Other tests cover size limits, ignored setters, mouse signals and that painting shows the same
 * picture.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>
#include <cmath>
#include <numbers>

#include "gauge/gauge_plan.h"
#include "widgets/VDevice.h"

namespace zelt {

// Found by argument-dependent lookup, so it lives in the enum's own namespace.
void PrintTo(TAntialiased quality, std::ostream* os) {
  // Indexed by the enumerator's value, so it assumes the four qualities run from 0 to 3 in this
  // order.
  static constexpr const char* kNames[] = {"aaNone", "aaBiline", "aaTriline", "aaQuadral"};
  *os << kNames[static_cast<int>(quality)];
}

namespace {

// The tachometer with "Ограничение шкалы оборотов тахометра" at 6510.
void makeTachometer(TA3nalogGauge& g) {
  // With this setup a position of 6000 keeps the normal face and 7000 turns it magenta, as the
  // first test shows.
  g.setPosScale(100);
  g.setScale(65);
  g.setPosBegin(0);
  g.setNumberMainTicks(13);
}

QRgb rgbAt(const QImage& image, QPoint p) {
  // The alpha byte is masked off, so pixels of images in different formats still compare by colour
  // alone.
  return image.pixel(p) & 0xFFFFFFU;
}
QRgb rgbOf(const QColor& c) {
  return c.rgb() & 0xFFFFFFU;
}
QRgb rgb(int r, int g, int b) {
  return qRgb(r, g, b) & 0xFFFFFFU;
}

// A point on the needle's way, well inside the ticks and clear of the centre cap.
QPoint alongNeedle(const TA3nalogGauge& g, double value, double fraction) {
  // The value's angle on the dial comes from the gauge's own geometry, and the point at that angle
  // and the given fraction of the radius is rounded to the nearest pixel.
  const GaugeGeometry geo = gaugeGeometry(g.model());
  const double theta = valueAngle(geo, value, g.model().posBegin(), g.model().scale());
  const PointD p = pointAt(geo, theta, geo.radius * fraction);
  return {static_cast<int>(std::lround(p.x)), static_cast<int>(std::lround(p.y))};
}

TEST(DialPicture, OverRangePaintsTheFaceMagentaAndBack) {
  TA3nalogGauge g;
  makeTachometer(g);
  const QPoint faceSpot(5, 5);  // inside the bevel, outside the margin line

  g.setPosition(2345);
  EXPECT_EQ(g.model().readoutText(), "2345");
  // Within range the face has the button-face colour.
  EXPECT_EQ(rgbAt(g.picture(), faceSpot), rgbOf(toQColor(vcl::kBtnFace)));

  g.setPosition(7000);
  EXPECT_EQ(g.model().readoutText(), "7000");
  EXPECT_EQ(rgbAt(g.picture(), faceSpot), rgb(255, 0, 255));

  g.setPosition(6000);
  EXPECT_EQ(rgbAt(g.picture(), faceSpot), rgbOf(toQColor(vcl::kBtnFace)));
}

// A pixel halfway along the needle at 100 is red; after moving to 20 that same pixel is no longer
// red, and the halfway point at 20 is.
TEST(DialPicture, NeedleIsDrawnWhereTheValueLies) {
  TA3nalogGauge g;
  g.setArrowColor(Qt::red);
  g.setArrowWidth(3);
  g.setPosition(100);
  const QPoint onNeedle = alongNeedle(g, 100, 0.5);
  EXPECT_EQ(rgbAt(g.picture(), onNeedle), rgb(255, 0, 0));
  g.setPosition(20);
  EXPECT_NE(rgbAt(g.picture(), onNeedle), rgb(255, 0, 0));
  EXPECT_EQ(rgbAt(g.picture(), alongNeedle(g, 20, 0.5)), rgb(255, 0, 0));
}

// The readout shows the true value -40, but the needle stops at the start of the scale, -30.
TEST(DialPicture, TemperatureBelowTheStartPointsAtTheStart) {
  TA3nalogGauge g;
  g.setArrowColor(Qt::blue);
  g.setArrowWidth(3);
  g.setScale(120);
  g.setPosBegin(-30);
  g.setPosition(-40);
  EXPECT_EQ(g.model().readoutText(), "-40");
  EXPECT_EQ(rgbAt(g.picture(), alongNeedle(g, -30, 0.5)), rgb(0, 0, 255));
}

// scaleCacheBuilds counts rebuilds of the static scale layer; changing only the position redraws
// the needle and readout and leaves the count alone.
TEST(DialCache, PositionChangesDoNotRebuildTheScale) {
  TA3nalogGauge g;
  makeTachometer(g);
  g.setAntiAliased(TAntialiased::aaBiline);
  const QImage first = g.picture().copy();
  const auto builds = g.scaleCacheBuilds();

  for (float v : {100.0F, 2345.0F, 3000.5F, 6500.0F}) {
    g.setPosition(v);
    (void)g.picture();
  }
  EXPECT_EQ(g.scaleCacheBuilds(), builds);
  EXPECT_NE(g.picture(), first);  // the needle and readout did move

  g.setArrowWidth(9);  // needle only
  // A requested width of 9 is stored as 5; as a needle-only property it does not rebuild the
  // scale.
  EXPECT_EQ(g.model().arrowWidth(), 5);
  (void)g.picture();
  EXPECT_EQ(g.scaleCacheBuilds(), builds);
}

// A picture reached through many partial redraws, including a trip to 7000 and back, must match a
// gauge drawn once at 4711, for each quality.
TEST(DialCache, RedrawingOnlyWhatMovedGivesTheSamePictureAsDrawingItAll) {
  for (auto quality : {TAntialiased::aaNone, TAntialiased::aaBiline, TAntialiased::aaTriline}) {
    TA3nalogGauge moved;
    makeTachometer(moved);
    moved.setAntiAliased(quality);
    moved.resize(155, 155);
    for (float v : {100.0F, 6400.0F, 3333.5F, 7000.0F, 2345.0F, 12.0F, 4711.0F}) {
      moved.setPosition(v);
      (void)moved.picture();
    }
    TA3nalogGauge fresh;
    makeTachometer(fresh);
    fresh.setAntiAliased(quality);
    fresh.resize(155, 155);
    fresh.setPosition(4711);
    EXPECT_EQ(moved.picture(), fresh.picture()) << "quality " << static_cast<int>(quality);
  }
}

TEST(DialCache, ScaleChangesAndFaceFlipsRebuildIt) {
  TA3nalogGauge g;
  makeTachometer(g);
  (void)g.picture();
  auto builds = g.scaleCacheBuilds();

  g.setScale(55);
  (void)g.picture();
  EXPECT_EQ(g.scaleCacheBuilds(), ++builds);

  // Per the test's own note, scale 55 puts the limit at 5500: crossing it rebuilds once, staying
  // over it does not.
  g.setPosition(7000);  // over 5500: the face flips
  (void)g.picture();
  EXPECT_EQ(g.scaleCacheBuilds(), ++builds);
  g.setPosition(8000);  // still magenta
  (void)g.picture();
  EXPECT_EQ(g.scaleCacheBuilds(), builds);

  g.setCaption(QStringLiteral("RPMх100"));
  g.setNumberMainTicks(11);
  (void)g.picture();
  // Setters only mark the layer stale, so two changes cost a single rebuild at the next paint.
  EXPECT_EQ(g.scaleCacheBuilds(), ++builds);  // two changes, one rebuild when painted
}

TEST(DialCache, ChangingTheZonesThroughTheScaleRule) {
  TA3nalogGauge g;
  g.setScale(195);
  g.setIndMaximum(60);
  g.setIndMinimum(50);
  (void)g.picture();
  const auto builds = g.scaleCacheBuilds();
  // Changing the scale leaves the maximum at 60 and moves the minimum to 5; setting both again is
  // then accepted as given, and all of it costs one rebuild at the next paint.
  g.setScale(65);
  EXPECT_EQ(g.model().indMaximum(), 60);
  EXPECT_EQ(g.model().indMinimum(), 5);
  g.setIndMaximum(55);
  g.setIndMinimum(50);
  EXPECT_EQ(g.model().indMaximum(), 55);
  EXPECT_EQ(g.model().indMinimum(), 50);
  (void)g.picture();
  EXPECT_EQ(g.scaleCacheBuilds(), builds + 1);
}

class DialReduction : public ::testing::TestWithParam<TAntialiased> {};

// Each shown pixel must equal the channel-wise integer mean of its k by k block in the work
// picture; with k = 3, nine samples are summed and divided by 9, truncating.
TEST_P(DialReduction, EachScreenPixelIsTheMeanOfItsBlock) {
  TA3nalogGauge g;
  g.resize(60, 50);
  g.setFaceOptions({TFaceOption::ShowCircles, TFaceOption::ShowMainTicks, TFaceOption::ShowIndicatorMin,
                    TFaceOption::ShowIndicatorMid, TFaceOption::ShowIndicatorMax, TFaceOption::ShowValues,
                    TFaceOption::ShowCenter, TFaceOption::ShowFrame, TFaceOption::Show3D});
  g.setAngle(280);
  g.setAntiAliased(GetParam());
  g.setPosition(77);
  const QImage& shown = g.picture();
  const QImage& work = g.workPicture();
  const int k = g.model().drawingFactor();
  ASSERT_EQ(shown.size(), QSize(60, 50));
  ASSERT_EQ(work.size(), QSize(60 * k, 50 * k));
  for (int y = 0; y < 50; ++y) {
    for (int x = 0; x < 60; ++x) {
      int r = 0, gr = 0, b = 0;
      for (int dy = 0; dy < k; ++dy) {
        for (int dx = 0; dx < k; ++dx) {
          const QRgb p = work.pixel(x * k + dx, y * k + dy);
          r += qRed(p);
          gr += qGreen(p);
          b += qBlue(p);
        }
      }
      const int n = k * k;
      ASSERT_EQ(rgbAt(shown, {x, y}), rgb(r / n, gr / n, b / n)) << x << "," << y;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(AllQualities, DialReduction,
                         ::testing::Values(TAntialiased::aaBiline, TAntialiased::aaTriline,
                                           TAntialiased::aaQuadral));

// The default size is 225x180; a smaller request is raised to 60x50, and the picture and the model
// follow. With aaTriline the work picture is three times the size, 155 becoming 465.
TEST(DialSize, NeverBelowSixtyByFiftyAndThePicturesFollow) {
  TA3nalogGauge g;
  EXPECT_EQ(g.size(), QSize(225, 180));
  g.resize(40, 40);
  EXPECT_EQ(g.size(), QSize(60, 50));
  EXPECT_EQ(g.picture().size(), QSize(60, 50));
  EXPECT_EQ(g.model().size(), (GaugeSize{60, 50}));
  g.setAntiAliased(TAntialiased::aaTriline);
  g.resize(155, 155);
  EXPECT_EQ(g.picture().size(), QSize(155, 155));
  EXPECT_EQ(g.workPicture().size(), QSize(465, 465));
}

TEST(DialSettersIgnored, AngleOutsideItsRangeLeavesThePicture) {
  TA3nalogGauge g;
  (void)g.picture();
  const auto builds = g.scaleCacheBuilds();
  // Both angles lie outside the accepted range, so the default 120 stays and nothing is rebuilt.
  g.setAngle(5);
  g.setAngle(400);
  EXPECT_EQ(g.model().angle(), 120);
  (void)g.picture();
  EXPECT_EQ(g.scaleCacheBuilds(), builds);
}

TEST(DialMouse, EventsGoToTheOwner) {
  TA3nalogGauge g;
  QSignalSpy down(&g, &TA3nalogGauge::mouseDown);
  QSignalSpy up(&g, &TA3nalogGauge::mouseUp);
  // The signal carries button, modifiers and position in that order; the release is checked only
  // for its position.
  QTest::mousePress(&g, Qt::RightButton, Qt::ShiftModifier, QPoint(30, 40));
  QTest::mouseRelease(&g, Qt::RightButton, Qt::NoModifier, QPoint(31, 41));
  ASSERT_EQ(down.count(), 1);
  EXPECT_EQ(down[0][0].value<Qt::MouseButton>(), Qt::RightButton);
  EXPECT_EQ(down[0][1].value<Qt::KeyboardModifiers>(), Qt::ShiftModifier);
  EXPECT_EQ(down[0][2].toPoint(), QPoint(30, 40));
  ASSERT_EQ(up.count(), 1);
  EXPECT_EQ(up[0][2].toPoint(), QPoint(31, 41));
}

TEST(DialPaint, ShowsThePictureOnScreen) {
  TA3nalogGauge g;
  g.resize(155, 155);
  g.setAntiAliased(TAntialiased::aaBiline);
  g.setPosition(50);
  // The grab is converted to RGB32 so it compares with the picture's format.
  const QImage grabbed = g.grab().toImage().convertToFormat(QImage::Format_RGB32);
  EXPECT_EQ(grabbed, g.picture());
}

}  // namespace
}  // namespace zelt
