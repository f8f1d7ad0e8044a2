#pragma once

#include <QDialog>
#include <QTimer>

namespace zelt {

// The splash window: fades in, stays for three seconds, closes.
class TLogo : public QDialog {
  Q_OBJECT
 public:
  explicit TLogo(QWidget* parent = nullptr);

  // The time it stays after fading in (3000 ms; tests shorten it).
  void setDisplayTime(int milliseconds) { Timer1.setInterval(milliseconds); }

  QTimer Timer1;

 protected:
  void showEvent(QShowEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void FormActivate();
  void fadeStep();

  QTimer m_fade;
  int m_opacity = 0;
  QPixmap m_picture;
};

}  // namespace zelt
