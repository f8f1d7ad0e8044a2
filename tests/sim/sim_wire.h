#pragma once

#include <functional>

#include "link/link_fakes.h"
#include "sim_controller.h"

namespace zelt::test {

// The link and the simulated controller joined by an in-memory line, on a simulated clock:
// every step delivers what the controller sent as one received-bytes event, fires the link's
// watchdog after 900 ms without a byte and its boot-loader quiet timer when its interval passed.
struct SimWire {
  explicit SimWire(sim::SimConfig config = {}, sim::FaultConfig faults = {})
      : controller(config, faults, [this](const Bytes& bytes) {
          if (!silent) {
            rig.port.feedReceived(bytes);
          }
        }) {}

  void step(double dt = 0.005) {
    now += dt;
    // What the link wrote since the last step reaches the controller.
    const auto& written = rig.port.writtenData();
    if (written.size() > m_sent) {
      if (!silent) {
        controller.receive(std::span(written).subspan(m_sent), now);
      }
      m_sent = written.size();
    }
    controller.tick(now);
    if (rig.port.isOpen() && rig.port.bytesWaiting() > 0) {
      rig.link.ComPortRxChar(rig.port.bytesWaiting());
      lastRx = now;
    } else if (!rig.port.isOpen()) {
      rig.port.purgeInput();  // bytes sent to a closed port are lost
    }
    if (rig.quiet.starts != m_quietStarts) {
      m_quietStarts = rig.quiet.starts;
      m_quietSince = now;
    }
    if (rig.quiet.active && now - m_quietSince >= rig.quiet.interval / 1000.0 - 1e-9) {
      rig.link.bootQuietElapsed();
    }
    if (rig.timer.active && now - lastRx >= 0.9) {
      lastRx = now;
      rig.link.TimerConnectTimer();
    }
    if (afterStep) afterStep();
  }

  // Steps until the condition holds or the simulated time runs out; true when it held.
  bool runUntil(const std::function<bool()>& done, double seconds) {
    const double end = now + seconds;
    while (now < end) {
      if (done()) return true;
      step();
    }
    return done();
  }

  void clearWritten() {
    rig.port.clearWritten();
    m_sent = 0;
  }

  LinkRig rig;
  sim::SimController controller;
  double now = 0;
  double lastRx = 0;
  bool silent = false;
  std::function<void()> afterStep;

 private:
  std::size_t m_sent = 0;
  int m_quietStarts = 0;
  double m_quietSince = 0;
};

}  // namespace zelt::test
