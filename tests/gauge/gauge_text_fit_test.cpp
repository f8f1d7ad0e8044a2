// The dial's texts fitted to the font in use: whatever the font, no two texts overlap and none
// leaves the dial, for every dial of the live windows over a range of sizes.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "gauge/gauge_plan.h"

namespace zelt {
namespace {

// A font of `points` points at 96 dpi whose characters are `widthFactor` of its pixel size wide.
struct FakeFont {
  double points = 8;
  double widthFactor = 0.6;
};

std::size_t codePoints(const std::string& text) {
  std::size_t n = 0;
  for (const char c : text) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
  return n;
}

TextMeasure measureWith(const FakeFont& font, int k) {
  return [font, k](const std::string& text, const TextFont& f) {
    const double px = std::max(1.0, std::round((k * font.points + f.increase) * 96.0 / 72.0 * f.scale));
    const double bold = f.bold ? 1.1 : 1.0;
    return TextExtent{static_cast<double>(codePoints(text)) * px * font.widthFactor * bold,
                      std::ceil(px * 1.17)};
  };
}

struct DialDefinition {
  const char* caption;
  const char* unit;
  int posBegin;
  double scale;
  float posScale;
  int mainTicks;
  bool subTicks;
};

// The live window's eight dials (with the tachometer and pressure scales the settings allow) and
// the extra window's two voltage dials.
const std::vector<DialDefinition>& dialDefinitions() {
  static const std::vector<DialDefinition> dials = {
      {"Темпер.", "С", -30, 120, 1, 12, false},
      {"Расход", "", 0, 16, 1, 16, false},
      {"Давление", "кПа", 0, 250, 1, 10, false},
      {"Давление", "кПа", 0, 105, 1, 10, false},
      {"Давление", "кПа", 0, 400, 1, 10, false},
      {"Напряжение", "V", 0, 18, 1, 9, false},
      {"RPMх100", "об/мин", 0, 195, 100, 13, false},
      {"RPMх100", "об/мин", 0, 130, 100, 13, false},
      {"RPMх100", "об/мин", 0, 65, 100, 13, false},
      {"RPMх100", "об/мин", 0, 55, 100, 13, false},
      {"УОЗ", "Град. ПКВ", 0, 60, 1, 12, false},
      {"Ускорение", "x10", 0, 300, 10, 10, false},
      {"Детонация", "", 0, 255, 1, 11, false},
      {"ДАД", "V", 0, 5, 1, 5, true},
      {"ДТ", "V", 0, 5, 1, 5, true},
  };
  return dials;
}

GaugeModel dialOf(const DialDefinition& d, int width, int height, TAntialiased quality) {
  using O = TFaceOption;
  GaugeModel g;
  g.resize(width, height);
  g.setCaption(d.caption);
  g.setCaptionD(d.unit);
  g.setPosScale(d.posScale);
  g.setScale(d.scale);
  g.setPosBegin(d.posBegin);
  g.setNumberMainTicks(d.mainTicks);
  g.setAntiAliased(quality);
  if (d.subTicks) {
    g.setFaceOptions({O::ShowMainTicks, O::ShowSubTicks, O::ShowValues, O::ShowCenter, O::ShowFrame,
                      O::Show3D, O::ShowCaption});
  } else {
    g.setAngle(280);
    g.setMargin(15);
    g.setLengthMainTicks(10);
    g.setLengthSubTicks(5);
    g.setFaceOptions({O::ShowCircles, O::ShowMainTicks, O::ShowIndicatorMin, O::ShowIndicatorMid,
                      O::ShowIndicatorMax, O::ShowValues, O::ShowCenter, O::ShowFrame, O::Show3D,
                      O::ShowCaption});
  }
  return g;
}

struct Box {
  std::string what;
  double left, top, right, bottom;
};

bool intersect(const Box& a, const Box& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// The boxes as the widget draws them: captions and labels by their horizontal centre and top,
// the readout by its bottom.
std::vector<Box> boxesOf(const GaugeFacePlan& plan, const GaugeModel& model, const TextMeasure& measure) {
  std::vector<Box> boxes;
  const auto add = [&](const std::string& what, const std::string& text, double centerX, double top,
                       const TextFont& font) {
    if (text.empty()) return;
    const TextExtent e = measure(text, font);
    boxes.push_back(
        {what + " \"" + text + "\"", centerX - e.width / 2, top, centerX + e.width / 2, top + e.height});
  };
  if (plan.caption) {
    const CaptionPlan& c = *plan.caption;
    const TextFont captionFont{c.captionFontIncrease, false, c.captionFontScale};
    add("caption", c.caption.text, c.caption.centerX, c.caption.top, captionFont);
    add("unit", c.captionD.text, c.captionD.centerX, c.captionD.top, captionFont);
    const std::string readout = readoutSample(model);
    const TextFont readoutFont{c.readoutFontIncrease, true, c.readoutFontScale};
    add("readout", readout, c.readoutCenterX, c.readoutBottom - measure(readout, readoutFont).height,
        readoutFont);
  }
  for (const TickLabel& label : plan.labels) {
    add("label", label.text, label.centerX, label.top, TextFont{0, false, plan.labelFontScale});
  }
  // The centre cap is drawn over everything: no text may hide under it.
  const double r = plan.k * model.centerRadius();
  const PointD p = plan.geometry.pivot;
  boxes.push_back({"centre cap", p.x - r, p.y - r, p.x + r, p.y + r});
  return boxes;
}

TEST(GaugeTextFit, NoTwoTextsOverlapAndNoneLeavesTheDial) {
  const FakeFont fonts[] = {{8, 0.55}, {8, 0.7}, {10, 0.6}, {11, 0.75}};
  const std::pair<int, int> sizes[] = {{100, 100}, {120, 110}, {140, 140}, {155, 155}, {162, 165},
                                       {180, 150}, {200, 200}, {225, 180}, {260, 240}, {320, 320}};
  const TAntialiased qualities[] = {TAntialiased::aaNone, TAntialiased::aaBiline, TAntialiased::aaTriline};
  for (const DialDefinition& d : dialDefinitions()) {
    for (const auto& [width, height] : sizes) {
      for (const TAntialiased quality : qualities) {
        for (const FakeFont& font : fonts) {
          const GaugeModel model = dialOf(d, width, height, quality);
          const TextMeasure measure = measureWith(font, model.drawingFactor());
          const GaugeFacePlan plan = planFace(model, measure);
          SCOPED_TRACE(testing::Message()
                       << d.caption << " scale " << d.scale << ", " << width << "x" << height << " k "
                       << plan.k << ", font " << font.points << "pt × " << font.widthFactor);
          const std::vector<Box> boxes = boxesOf(plan, model, measure);
          const double edge = plan.frame.penWidth;
          for (std::size_t i = 0; i < boxes.size(); ++i) {
            const Box& a = boxes[i];
            EXPECT_TRUE(a.left >= edge && a.right <= plan.width - edge && a.top >= edge &&
                        a.bottom <= plan.height - edge)
                << a.what << " leaves the dial";
            for (std::size_t j = i + 1; j < boxes.size(); ++j) {
              EXPECT_FALSE(intersect(a, boxes[j])) << a.what << " overlaps " << boxes[j].what;
            }
          }
          // The title is whole, and at a usable size the scale keeps its first label.
          EXPECT_EQ(plan.caption->caption.text, d.caption);
          if (width >= 140 && height >= 140) {
            EXPECT_FALSE(plan.labels.empty());
            if (!plan.labels.empty()) {
              EXPECT_EQ(plan.labels.front().text, std::to_string(d.posBegin));
            }
            // At the windows' own sizes and 8-point font the title keeps at least half its size.
            if (font.points <= 8 && width >= 155 && height >= 155) {
              EXPECT_GE(plan.caption->captionFontScale, 0.5);
            }
          }
        }
      }
    }
  }
}

// Where the texts fit, the rules' sizes and every label stay.
TEST(GaugeTextFit, TextsThatFitKeepTheirSizesAndEveryLabel) {
  const DialDefinition uoz = dialDefinitions()[10];
  const GaugeModel model = dialOf(uoz, 320, 320, TAntialiased::aaNone);
  const GaugeFacePlan plan = planFace(model, measureWith({8, 0.55}, 1));
  EXPECT_EQ(plan.labelFontScale, 1.0);
  EXPECT_EQ(plan.labelStep, 1);
  EXPECT_EQ(plan.labels.size(), 13u);
  ASSERT_TRUE(plan.caption.has_value());
  EXPECT_EQ(plan.caption->captionFontScale, 1.0);
  EXPECT_EQ(plan.caption->readoutFontScale, 1.0);
  // The plan without measuring is the rules' plan.
  const GaugeFacePlan unfitted = planFace(model);
  ASSERT_EQ(unfitted.labels.size(), plan.labels.size());
  for (std::size_t i = 0; i < plan.labels.size(); ++i) {
    EXPECT_EQ(plan.labels[i].centerX, unfitted.labels[i].centerX);
    EXPECT_EQ(plan.labels[i].top, unfitted.labels[i].top);
  }
}

// Labels that would run together (the tachometer's "90" and "105" at the top of a 155-pixel dial
// in a wide font) become smaller or are thinned, never overlap.
TEST(GaugeTextFit, CrowdedLabelsAreMadeSmallerOrThinned) {
  const DialDefinition rpm = dialDefinitions()[6];
  const GaugeModel model = dialOf(rpm, 155, 155, TAntialiased::aaBiline);
  const GaugeFacePlan wide = planFace(model, measureWith({11, 0.75}, 2));
  EXPECT_TRUE(wide.labelFontScale < 1.0 || wide.labelStep > 1);
  // The kept labels are every step-th, from the first.
  for (std::size_t i = 0; i < wide.labels.size(); ++i) {
    EXPECT_EQ(wide.labels[i].text, std::to_string(15 * wide.labelStep * static_cast<int>(i)));
  }
  // A tiny dial has room for no label at all, and still a whole title.
  const GaugeModel tiny = dialOf(rpm, 60, 50, TAntialiased::aaNone);
  const GaugeFacePlan small = planFace(tiny, measureWith({11, 0.75}, 1));
  ASSERT_TRUE(small.caption.has_value());
  EXPECT_LT(small.caption->captionFontScale, 1.0);
}

TEST(GaugeTextFit, TheReadoutSampleIsTheWidestEndWithADecimal) {
  EXPECT_EQ(readoutSample(dialOf(dialDefinitions()[6], 155, 155, TAntialiased::aaNone)), "19500.0");
  EXPECT_EQ(readoutSample(dialOf(dialDefinitions()[0], 155, 155, TAntialiased::aaNone)), "-30.0");
  EXPECT_EQ(readoutSample(dialOf(dialDefinitions()[5], 155, 155, TAntialiased::aaNone)), "18.0");
}

}  // namespace
}  // namespace zelt
