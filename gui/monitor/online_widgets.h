#pragma once

#include <QFont>
#include <QWidget>

namespace zelt {

// Tahoma 8 bold, the live windows' font; where Tahoma is missing a narrow face of similar width.
[[nodiscard]] QFont liveWindowFont();

// The text colour of a label.
void setTextColor(QWidget* widget, const QColor& color);

// A round indicator lamp of the live window: red while its bit is set, white otherwise.
class TLamp : public QWidget {
  Q_OBJECT
 public:
  explicit TLamp(QWidget* parent = nullptr);
  void setLit(bool lit);
  [[nodiscard]] bool isLit() const { return m_lit; }
  [[nodiscard]] QColor color() const;
  [[nodiscard]] QSize sizeHint() const override { return {14, 14}; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  bool m_lit = false;
};

}  // namespace zelt
