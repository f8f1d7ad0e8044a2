#pragma once

#include <QColor>
#include <QElapsedTimer>
#include <QHash>
#include <QImage>
#include <QLineF>
#include <QRegion>
#include <QTimer>
#include <QWidget>
#include <cstdint>

#include "gauge/gauge_model.h"
#include "gauge/gauge_plan.h"

namespace zelt {

[[nodiscard]] inline QColor toQColor(Rgb c) {
  return QColor(c.r, c.g, c.b);
}
[[nodiscard]] inline Rgb toRgb(const QColor& c) {
  return Rgb{static_cast<std::uint8_t>(c.red()), static_cast<std::uint8_t>(c.green()),
             static_cast<std::uint8_t>(c.blue())};
}

// The analog dial: a QWidget painted over `GaugeModel`, which holds every property and its rule.
//
// The picture is built in layers at k times the widget's size: the back (face, frame, margin,
// captions), the readout, the front (zones, ticks, circles, labels) and the needle, and then
// reduced to the widget's size by the k × k integer mean. Back and front depend only on the
// properties that shape the scale and on the face colour, so they are cached and rebuilt only when
// one of those changes; a new `Position` costs the readout, the needle and the reduction (and the
// cache once when the face flips to or from the over-range colour).
class TA3nalogGauge : public QWidget {
  Q_OBJECT
 public:
  explicit TA3nalogGauge(QWidget* parent = nullptr);

  [[nodiscard]] const GaugeModel& model() const { return m_model; }

  // Colours.
  void setMinColor(const QColor& c) {
    change([&] { m_model.setMinColor(toRgb(c)); });
  }
  void setMidColor(const QColor& c) {
    change([&] { m_model.setMidColor(toRgb(c)); });
  }
  void setMaxColor(const QColor& c) {
    change([&] { m_model.setMaxColor(toRgb(c)); });
  }
  void setFaceColor(const QColor& c) {
    change([&] { m_model.setFaceColor(toRgb(c)); });
  }
  void setTicksColor(const QColor& c) {
    change([&] { m_model.setTicksColor(toRgb(c)); });
  }
  void setValueColor(const QColor& c) {
    change([&] { m_model.setValueColor(toRgb(c)); });
  }
  void setCaptionColor(const QColor& c) {
    change([&] { m_model.setCaptionColor(toRgb(c)); });
  }
  void setArrowColor(const QColor& c) {
    change([&] { m_model.setArrowColor(toRgb(c)); });
  }
  void setMarginColor(const QColor& c) {
    change([&] { m_model.setMarginColor(toRgb(c)); });
  }
  void setCenterColor(const QColor& c) {
    change([&] { m_model.setCenterColor(toRgb(c)); });
  }
  void setCircleColor(const QColor& c) {
    change([&] { m_model.setCircleColor(toRgb(c)); });
  }
  [[nodiscard]] QColor arrowColor() const { return toQColor(m_model.arrowColor()); }
  [[nodiscard]] QColor faceColor() const { return toQColor(m_model.faceColor()); }

  // Sizes and layout.
  void setCenterRadius(int v) {
    change([&] { m_model.setCenterRadius(v); });
  }
  void setCircleRadius(int v) {
    change([&] { m_model.setCircleRadius(v); });
  }
  void setAngle(int v) {
    change([&] { m_model.setAngle(v); });
  }
  void setMargin(int v) {
    change([&] { m_model.setMargin(v); });
  }
  void setStyle(TStyle v) {
    change([&] { m_model.setStyle(v); });
  }
  void setDecimal(int v) {
    change([&] { m_model.setDecimal(v); });
  }
  void setArrowWidth(int v) {
    change([&] { m_model.setArrowWidth(v); });
  }
  void setNumberMainTicks(int v) {
    change([&] { m_model.setNumberMainTicks(v); });
  }
  void setLengthMainTicks(int v) {
    change([&] { m_model.setLengthMainTicks(v); });
  }
  void setLengthSubTicks(int v) {
    change([&] { m_model.setLengthSubTicks(v); });
  }
  void setFaceOptions(TFaceOptions v) {
    change([&] { m_model.setFaceOptions(v); });
  }

  // The value and its scale. Callers that move the zones set `Scale`, then `IndMaximum`, then
  // `IndMinimum`: the `Scale` rule may move `IndMinimum` on the way.
  void setPosition(float v);
  void setPosScale(float v) {
    change([&] { m_model.setPosScale(v); });
  }
  void setScale(double v) {
    change([&] { m_model.setScale(v); });
  }
  void setPosBegin(int v) {
    change([&] { m_model.setPosBegin(v); });
  }
  void setIndMaximum(double v) {
    change([&] { m_model.setIndMaximum(v); });
  }
  void setIndMinimum(double v) {
    change([&] { m_model.setIndMinimum(v); });
  }
  [[nodiscard]] float position() const { return m_model.position(); }

  // Texts.
  void setCaption(const QString& v) {
    change([&] { m_model.setCaption(v.toStdString()); });
  }
  void setCaptionD(const QString& v) {
    change([&] { m_model.setCaptionD(v.toStdString()); });
  }

  // Drawing quality: `aaNone` draws at the widget's size, the others at 2, 3 or 4 times it.
  void setAntiAliased(TAntialiased v) {
    change([&] { m_model.setAntiAliased(v); });
  }

  // Repaints asked for by `Position` are spread at least this far apart (0: every change asks for
  // one). A telemetry stream of hundreds of records a second needs only a few dozen pictures.
  void setMinimumRepaintInterval(int ms) { m_minRepaintMs = ms; }

  // The picture as the screen gets it, brought up to date first (tests and benchmarks).
  [[nodiscard]] const QImage& picture();
  // The picture before the reduction, at k times the size (valid after picture()).
  [[nodiscard]] const QImage& workPicture() const { return m_work; }
  // The face as it is drawn now, its texts fitted to the widget's font.
  [[nodiscard]] GaugeFacePlan facePlan() const;
  // A text's extent in one of the dial's fonts at the current drawing factor.
  [[nodiscard]] TextExtent measureText(const std::string& text, const TextFont& font) const;
  // How often the cached back and front layers were built.
  [[nodiscard]] std::uint64_t scaleCacheBuilds() const { return m_cacheBuilds; }

  [[nodiscard]] QSize sizeHint() const override { return {225, 180}; }
  [[nodiscard]] QSize minimumSizeHint() const override { return minimumSize(); }

 Q_SIGNALS:
  // Mouse events for the owner (the live window drags and recolours its dials with them).
  void mouseDown(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, QPoint position);
  void mouseMove(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers, QPoint position);
  void mouseUp(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, QPoint position);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  template <typename F>
  void change(F&& setter) {
    const auto scale = m_model.scaleRevision();
    const auto needle = m_model.needleRevision();
    setter();
    if (m_model.scaleRevision() != scale || m_model.needleRevision() != needle) {
      update();
    }
  }
  void scheduleRepaint();
  // The revision of what the cached layers show: the model's scale revision less the moves it
  // made for `Position` alone (whose readout and face colour are drawn outside the cache).
  [[nodiscard]] std::uint64_t staticRevision() const { return m_model.scaleRevision() - m_positionRevisions; }
  void buildLayers();
  void compose();
  // Reduces the part `area` (work coordinates, on block edges) of the work picture into the display.
  void reduce(const QRect& area);
  // Draws `area` of the work picture anew from the layers, the readout and the needle.
  void draw(const QRegion& areas, const QString& readout, const QRect& readoutBox, const NeedlePlan& needle,
            const QLineF& line);
  // The needle's outline as a few boxes along it, so a slanted needle does not claim its whole
  // bounding box.
  [[nodiscard]] static QRegion needleArea(const QLineF& line, double reach);
  // The control's font at k times its size, raised and scaled as the plan asks.
  [[nodiscard]] QFont scaledFont(int k, const TextFont& text) const;

  GaugeModel m_model;
  std::uint64_t m_positionRevisions = 0;

  // Cache keys.
  bool m_layersValid = false;
  std::uint64_t m_layersRevision = 0;
  Rgb m_layersFace;
  bool m_pictureValid = false;
  std::uint64_t m_pictureScale = 0;
  std::uint64_t m_pictureNeedle = 0;

  // Where the readout goes, taken with the layers.
  struct ReadoutPlace {
    bool shown = false;
    double centerX = 0;
    double bottom = 0;
    int fontIncrease = 0;
    QFont font;
  } m_readout;
  // The readout's characters drawn once each: a large font is not kept in the painter's glyph
  // cache and would be rasterised anew for every value.
  struct Glyph {
    QImage image;  // transparent, the character at `pad` from the left, its top at 0
    int pad = 0;
    double advance = 0;
  };
  QHash<QChar, Glyph> m_glyphs;
  void drawReadout(QPainter& p, const QString& text, QPoint topLeft);

  QImage m_back;     // k × size, opaque
  QImage m_front;    // k × size, transparent where nothing is drawn
  QImage m_work;     // k × size: back, readout, front, needle
  QImage m_display;  // the widget's size: the work picture reduced
  std::uint64_t m_cacheBuilds = 0;
  // What the last picture drew over the layers, in work coordinates: only these places and the
  // new ones change when the value moves.
  QRect m_readoutBox;
  QRegion m_needleArea;
  bool m_layersChanged = true;

  int m_minRepaintMs = 0;
  QElapsedTimer m_sinceRepaint;
  QTimer m_repaintTimer;
};

}  // namespace zelt
