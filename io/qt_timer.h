/*
 * Puts a repeating QTimer behind the link's Timer interface and forwards each timeout to
 * onTimeout. While no callback is set, a timeout does nothing.
 */
#pragma once

#include <QObject>
#include <QTimer>
#include <functional>

#include "link/ports.h"

namespace zelt {

// A repeating QTimer behind the link's Timer interface.
class QtTimer : public QObject, public Timer {
  Q_OBJECT
 public:
  explicit QtTimer(QObject* parent = nullptr) : QObject(parent) {
    connect(&m_timer, &QTimer::timeout, this, [this] {
      if (onTimeout) onTimeout();
    });
  }
  // Calling start on a running timer restarts it with the new interval, as QTimer does.
  void start(int milliseconds) override { m_timer.start(milliseconds); }
  void stop() override { m_timer.stop(); }
  [[nodiscard]] bool isActive() const override { return m_timer.isActive(); }

  std::function<void()> onTimeout;

 private:
  QTimer m_timer;
};

}  // namespace zelt
