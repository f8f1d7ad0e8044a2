#pragma once

#include <qcustomplot.h>

namespace zelt {

// A line series that can be drawn shifted by a pixel offset: the chart's 3D look puts each series
// on its own depth plane, further back to the upper right.
class DepthGraph : public QCPGraph {
  Q_OBJECT
 public:
  DepthGraph(QCPAxis* keyAxis, QCPAxis* valueAxis) : QCPGraph(keyAxis, valueAxis) {}
  void setDepthOffset(QPointF offset) { m_offset = offset; }
  [[nodiscard]] QPointF depthOffset() const { return m_offset; }

 protected:
  void draw(QCPPainter* painter) override {
    if (m_offset.isNull()) {
      QCPGraph::draw(painter);
      return;
    }
    painter->save();
    painter->translate(m_offset);
    QCPGraph::draw(painter);
    painter->restore();
  }

 private:
  QPointF m_offset;
};

}  // namespace zelt
