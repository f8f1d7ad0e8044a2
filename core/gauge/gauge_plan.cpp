#include "gauge/gauge_plan.h"

#include <cmath>
#include <numbers>

#include "gauge/gauge_format.h"

namespace zelt {

namespace {

double sinDegrees(double degrees) {
  return std::sin(degrees * std::numbers::pi / 180.0);
}
double cosDegrees(double degrees) {
  return std::cos(degrees * std::numbers::pi / 180.0);
}

}  // namespace

GaugeGeometry gaugeGeometry(const GaugeModel& model) {
  const int k = model.drawingFactor();
  return gaugeGeometry(model.style(), model.angle(), static_cast<double>(k) * model.size().width,
                       static_cast<double>(k) * model.size().height, k, model.margin());
}

GaugeFacePlan planFace(const GaugeModel& model) {
  using O = TFaceOption;
  const auto options = model.faceOptions();
  GaugeFacePlan plan;
  plan.k = model.drawingFactor();
  const double k = plan.k;
  plan.width = k * model.size().width;
  plan.height = k * model.size().height;
  plan.geometry = gaugeGeometry(model);
  const auto& g = plan.geometry;
  const double r = g.radius;
  const double m = k * model.margin();

  plan.background = model.faceColor();

  if (options.contains(O::ShowFrame)) {
    plan.frame.rect = {0, 0, plan.width, plan.height};
    if (options.contains(O::Show3D)) {
      plan.frame.kind = FrameKind::Bevel;
      plan.frame.penWidth = 2 * k;
      plan.frame.topLeftColor = vcl::kBtnShadow;
      plan.frame.bottomRightColor = vcl::kBtnHighlight;
    } else {
      plan.frame.kind = FrameKind::Rectangle;
      plan.frame.penWidth = k;
      plan.frame.topLeftColor = vcl::kBtnText;
      plan.frame.bottomRightColor = vcl::kBtnText;
    }
  }

  plan.marginColor = model.marginColor();
  if (options.contains(O::ShowMargin)) plan.marginRect = RectD{m, m, plan.width - m, plan.height - m};

  if (options.contains(O::ShowCaption)) {
    const double thetaM = captionAngle(g);
    const double centerX = pointAt(g, thetaM, r / 2.0).x;
    const int wholeR = static_cast<int>(r);
    CaptionPlan caption;
    caption.caption = {model.caption(), centerX, g.pivot.y - sinDegrees(thetaM) * r / 3.0};
    caption.captionD = {model.captionD(), centerX, g.pivot.y + sinDegrees(thetaM) * r / 9.0};
    caption.captionFontIncrease = wholeR / 30;
    caption.captionColor = model.captionColor();
    caption.readout = model.readoutText();
    caption.readoutCenterX = centerX;
    caption.readoutBottom = plan.height - 3;
    caption.readoutFontIncrease = wholeR / 5;
    caption.readoutColor = model.arrowColor();
    plan.caption = caption;
  }

  const double begin = model.posBegin();
  const double end = model.scale();
  const double endAngle = g.startAngle + g.sweep;
  plan.zonePenWidth = 8 * k;
  if (model.showsMaxZone()) {
    plan.zones.push_back({model.maxColor(), valueAngle(g, model.indMaximum(), begin, end), endAngle});
  }
  if (model.showsMidZone()) {
    plan.zones.push_back({model.midColor(), valueAngle(g, model.indMinimum(), begin, end),
                          valueAngle(g, model.indMaximum(), begin, end)});
  }
  if (model.showsMinZone()) {
    plan.zones.push_back({model.minColor(), g.startAngle, valueAngle(g, model.indMinimum(), begin, end)});
  }

  plan.ticksColor = model.ticksColor();
  plan.tickPenWidth = k;
  const int n = model.numberMainTicks();
  if (n > 0 && options.contains(O::ShowSubTicks)) {
    const double inner = r - k * model.lengthSubTicks();
    for (int j = 0; j <= 5 * n; ++j) {
      const double theta = subTickAngle(g, j, n);
      plan.subTicks.push_back({pointAt(g, theta, inner), pointAt(g, theta, r)});
    }
  }
  plan.circleColor = model.circleColor();
  plan.valueColor = model.valueColor();
  const double mainInner = r - k * model.lengthMainTicks();
  for (int i = 0; n > 0 && i <= n; ++i) {
    const double theta = mainTickAngle(g, i, n);
    if (options.contains(O::ShowMainTicks)) {
      plan.mainTicks.push_back({pointAt(g, theta, mainInner), pointAt(g, theta, r)});
    }
    if (options.contains(O::ShowCircles)) {
      plan.circles.push_back({pointAt(g, theta, r), k * model.circleRadius()});
    }
    if (options.contains(O::ShowValues)) {
      TickLabel label;
      label.text = formatFixed(mainTickValue(begin, end, i, n), model.decimal(), model.decimalSeparator());
      label.centerX = g.pivot.x - cosDegrees(theta) * (mainInner - 8 - i);
      label.top = g.pivot.y - sinDegrees(theta) * (mainInner - 8);
      plan.labels.push_back(std::move(label));
    }
  }
  return plan;
}

NeedlePlan planNeedle(const GaugeModel& model) {
  const auto g = gaugeGeometry(model);
  const double k = model.drawingFactor();
  NeedlePlan plan;
  const double theta = valueAngle(g, model.needleValue(), model.posBegin(), model.scale());
  plan.line = {g.pivot, pointAt(g, theta, g.radius)};
  plan.penWidth = k * model.arrowWidth();
  plan.color = model.arrowColor();
  plan.centerColor = model.centerColor();
  if (model.faceOptions().contains(TFaceOption::ShowCenter)) {
    plan.center = Circle{g.pivot, k * model.centerRadius()};
  }
  return plan;
}

}  // namespace zelt
