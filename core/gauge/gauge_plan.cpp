#include "gauge/gauge_plan.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>
#include <tuple>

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

namespace {

bool overlaps(const RectD& a, const RectD& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

bool inside(const RectD& inner, const RectD& outer) {
  return inner.left >= outer.left && inner.right <= outer.right && inner.top >= outer.top &&
         inner.bottom <= outer.bottom;
}

RectD boxAt(double centerX, double top, const TextExtent& e) {
  return {centerX - e.width / 2, top, centerX + e.width / 2, top + e.height};
}

// The smaller sizes tried, largest first.
constexpr double kLabelScales[] = {1.0, 0.9, 0.8, 0.75};
constexpr double kReadoutScales[] = {1.0, 0.9, 0.8, 0.7, 0.6, 0.5, 0.4, 0.3};
constexpr double kCaptionScales[] = {1.0, 0.9, 0.8, 0.7};
// Below this the unit moves under the title to make room for the readout.
constexpr double kReadoutScaleWanted = 0.7;

// Fits the captions, the readout and the labels of a plan planned by the rules.
void fitTexts(GaugeFacePlan& plan, const GaugeModel& model, const TextMeasure& measureText) {
  // The same text in the same font is asked for many times over the combinations.
  std::map<std::tuple<std::string, int, bool, double>, TextExtent> measured;
  const auto measure = [&](const std::string& text, const TextFont& font) {
    const auto key = std::make_tuple(text, font.increase, font.bold, font.scale);
    const auto it = measured.find(key);
    if (it != measured.end()) return it->second;
    return measured[key] = measureText(text, font);
  };
  const RectD area = textArea(plan);
  // The readout stands on the frame's inner edge where the frame (2k wide) is wider than its
  // 3 pixels from the bottom, so its box never covers the frame.
  if (plan.caption) plan.caption->readoutBottom = std::min(plan.caption->readoutBottom, area.bottom);

  const std::string sample = readoutSample(model);
  const auto readoutBox = [&](double scale) {
    const CaptionPlan& c = *plan.caption;
    const TextExtent e = measure(sample, TextFont{c.readoutFontIncrease, true, scale});
    return RectD{c.readoutCenterX - e.width / 2, c.readoutBottom - e.height, c.readoutCenterX + e.width / 2,
                 c.readoutBottom};
  };

  // The captions, each as large as it fits the picture without touching the other or the centre
  // cap (these boxes are taken), and the readout sizes that fit with them, largest first.
  struct Captions {
    double scale = 1;
    double captionTop = 0;
    double unitTop = 0;
    bool fits = false;  // inside the picture, apart and clear of the cap
    std::vector<RectD> boxes;
    std::vector<double> readoutScales;
  };
  // The centre cap stays on top of everything: no text goes under it.
  std::vector<RectD> blocked;
  if (model.faceOptions().contains(TFaceOption::ShowCenter)) {
    const double r = plan.k * model.centerRadius();
    const PointD p = plan.geometry.pivot;
    blocked.push_back({p.x - r, p.y - r, p.x + r, p.y + r});
  }
  const auto clear = [&](const RectD& box, const std::vector<RectD>& others) {
    if (!inside(box, area)) return false;
    for (const RectD& other : others) {
      if (overlaps(box, other)) return false;
    }
    return true;
  };

  enum class UnitPlace { Own, UnderTitle, AboveTitle };
  const auto fitCaptions = [&](UnitPlace place, double largest) {
    const CaptionPlan& c = *plan.caption;
    Captions result;
    RectD captionBox;
    RectD unitBox;
    for (double scale = largest;; scale -= 0.05) {
      const TextFont font{c.captionFontIncrease, false, scale};
      const TextExtent title = measure(c.caption.text, font);
      const TextExtent unit = measure(c.captionD.text, font);
      // The title stays above the centre cap and the unit below it.
      result.captionTop =
          blocked.empty() ? c.caption.top : std::min(c.caption.top, blocked[0].top - title.height);
      const double ownUnitTop =
          blocked.empty() ? c.captionD.top : std::max(c.captionD.top, blocked[0].bottom);
      captionBox = boxAt(c.caption.centerX, result.captionTop, title);
      result.unitTop = place == UnitPlace::UnderTitle   ? result.captionTop + title.height
                       : place == UnitPlace::AboveTitle ? result.captionTop - unit.height
                                                        : ownUnitTop;
      unitBox = boxAt(c.captionD.centerX, result.unitTop, unit);
      const bool captionFits = c.caption.text.empty() || clear(captionBox, blocked);
      const bool unitFits = c.captionD.text.empty() || clear(unitBox, blocked);
      const bool apart = c.caption.text.empty() || c.captionD.text.empty() || !overlaps(captionBox, unitBox);
      result.scale = scale;
      result.fits = captionFits && unitFits && apart;
      if (result.fits || scale < 0.2) break;
    }
    result.boxes = blocked;
    if (!c.caption.text.empty()) result.boxes.push_back(captionBox);
    if (!c.captionD.text.empty()) result.boxes.push_back(unitBox);
    for (const double scale : kReadoutScales) {
      if (clear(readoutBox(scale), result.boxes)) result.readoutScales.push_back(scale);
    }
    return result;
  };
  // The unit at its own place or, where the readout has no room beside it there, right under or
  // over the title, whichever leaves the readout larger (then the title).
  const auto arrange = [&](double largest) {
    const auto best = [](const Captions& x) {
      return x.readoutScales.empty() ? 0.0 : x.readoutScales.front();
    };
    Captions chosen = fitCaptions(UnitPlace::Own, largest);
    if (plan.caption->captionD.text.empty() || (chosen.fits && best(chosen) >= kReadoutScaleWanted)) {
      return chosen;
    }
    for (const UnitPlace place : {UnitPlace::UnderTitle, UnitPlace::AboveTitle}) {
      Captions moved = fitCaptions(place, largest);
      const auto rank = [&](const Captions& x) { return std::make_tuple(x.fits, best(x), x.scale); };
      if (rank(moved) > rank(chosen)) {
        chosen = std::move(moved);
      }
    }
    return chosen;
  };

  // The caption arrangements to try, best first: the captions as large as they fit and then a
  // little smaller (room for the labels beside the title), each with the readout sizes that fit.
  std::vector<Captions> arrangements;
  if (plan.caption) {
    for (const double largest : kCaptionScales) {
      Captions chosen = arrange(largest);
      if (chosen.fits && !chosen.readoutScales.empty()) arrangements.push_back(std::move(chosen));
    }
    // A dial too small for all three: smaller captions until the readout finds room.
    for (double largest = 0.6; arrangements.empty() && largest > 0.25; largest -= 0.1) {
      Captions chosen = arrange(largest);
      if (chosen.fits && !chosen.readoutScales.empty()) arrangements.push_back(std::move(chosen));
    }
    if (arrangements.empty()) {
      // Nothing fits: the smallest of everything.
      arrangements.push_back(arrange(0.3));
      arrangements.back().readoutScales = {kReadoutScales[std::size(kReadoutScales) - 1]};
    }
  } else {
    Captions none;
    none.boxes = blocked;
    none.readoutScales = {1.0};
    arrangements.push_back(none);
  }
  const auto apply = [&](const Captions& a, double readoutScale) {
    if (!plan.caption) return;
    plan.caption->captionFontScale = a.scale;
    plan.caption->caption.top = a.captionTop;
    plan.caption->captionD.top = a.unitTop;
    plan.caption->readoutFontScale = readoutScale;
  };

  // The labels in every combination, best first: all of them, smaller, with a smaller readout,
  // then every second, third ... label.
  const std::vector<TickLabel> all = plan.labels;
  const auto labelsFit = [&](int step, double labelScale, const std::vector<RectD>& taken,
                             std::vector<TickLabel>& shown) {
    shown.clear();
    std::vector<RectD> boxes;
    const TextFont font{0, false, labelScale};
    for (std::size_t i = 0; i < all.size(); i += static_cast<std::size_t>(step)) {
      const RectD box = boxAt(all[i].centerX, all[i].top, measure(all[i].text, font));
      if (!inside(box, area)) return false;
      for (const RectD& other : taken) {
        if (overlaps(box, other)) return false;
      }
      for (const RectD& other : boxes) {
        if (overlaps(box, other)) return false;
      }
      boxes.push_back(box);
      shown.push_back(all[i]);
    }
    return true;
  };

  std::vector<TickLabel> shown;
  const int count = static_cast<int>(all.size());
  for (int step = 1; step <= std::max(1, count); ++step) {
    for (const Captions& a : arrangements) {
      for (const double readoutScale : a.readoutScales) {
        std::vector<RectD> taken = a.boxes;
        if (plan.caption) taken.push_back(readoutBox(readoutScale));
        for (const double labelScale : kLabelScales) {
          if (labelsFit(step, labelScale, taken, shown)) {
            plan.labels = shown;
            plan.labelFontScale = labelScale;
            plan.labelStep = step;
            apply(a, readoutScale);
            return;
          }
        }
      }
    }
  }
  // Not even the first label fits: no labels, the captions and the readout as large as they fit.
  plan.labels.clear();
  apply(arrangements.front(), arrangements.front().readoutScales.front());
}

}  // namespace

RectD textArea(const GaugeFacePlan& plan) {
  const double edge = plan.frame.kind == FrameKind::None ? 0 : plan.frame.penWidth;
  return {edge, edge, plan.width - edge, plan.height - edge};
}

std::string readoutSample(const GaugeModel& model) {
  const double ends[] = {model.posBegin() * static_cast<double>(model.posScale()),
                         model.scale() * model.posScale()};
  std::string widest;
  for (const double end : ends) {
    std::string text = formatFixed(end, 1, model.decimalSeparator());
    if (text.size() > widest.size()) widest = std::move(text);
  }
  return widest;
}

GaugeFacePlan planFace(const GaugeModel& model, const TextMeasure& measure) {
  GaugeFacePlan plan = planFace(model);
  if (measure) fitTexts(plan, model, measure);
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
