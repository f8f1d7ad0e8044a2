/*
 * Runs the service-mode checkboxes and the panel values beside them. Each box setter goes through
 * setBox, which stores the new state and runs the box's switch; that switch sends ModeSet with a
 * mode and an argument. Every ModeSet clears m_latch and waits for the ModeSet reply, so any read
 * chain that was running stops. The analyzer box works differently: checking it turns the open
 * port into a raw sample stream, and clearing it while the port is open disconnects the link.
 */
#include <algorithm>
#include <cmath>

#include "link/controller_link.h"

namespace zelt {

void ControllerLink::ModeSet(ServiceMode mode, std::uint8_t argument) {
  m_latch = false;  // its acknowledgement takes over the reply a read chain waits for
  sendCommand({static_cast<std::uint8_t>(Cmd::ModeSet), static_cast<std::uint8_t>(mode), argument}, {},
              static_cast<int>(Reply::ModeSet));
}

// Checking or clearing a box runs its switch only when its state really changes, whether the
// user clicked it or the link changed it.
void ControllerLink::setBox(BoxState& box, bool checked, void (ControllerLink::*handler)()) {
  // Returning on an unchanged state means a repeated set sends no further ModeSet, for example
  // linkLossReset clearing a box that is already clear.
  if (box.checked == checked) {
    return;
  }
  // The state is stored before the handler runs, because each handler reads box.checked to choose
  // between its mode and ServiceMode::None.
  box.checked = checked;
  (this->*handler)();
  controlsChanged();
}

void ControllerLink::setHandAngle(bool checked) { setBox(m_panel.handAngle, checked, &ControllerLink::handAngleSwitched); }
void ControllerLink::setTestCyl(bool checked) { setBox(m_panel.testCyl, checked, &ControllerLink::testCylSwitched); }
void ControllerLink::setPuskAngle(bool checked) { setBox(m_panel.puskAngle, checked, &ControllerLink::puskAngleSwitched); }
void ControllerLink::setAutoWave(bool checked) { setBox(m_panel.autoWave, checked, &ControllerLink::autoWaveSwitched); }
void ControllerLink::setHotSpark(bool checked) { setBox(m_panel.hotSpark, checked, &ControllerLink::hotSparkSwitched); }
void ControllerLink::setOscill(bool checked) { setBox(m_panel.oscill, checked, &ControllerLink::analyzerSwitch); }

void ControllerLink::setHandAngleValue(double degrees) {
  if (!std::isfinite(degrees)) {
    return;
  }
  // The value is kept to 0..50 degrees because the mode sends it in half-degree steps as one byte:
  // 12.7 is sent as trunc(25.4) = 25, and 50 is sent as 100.
  m_panel.handAngleValue = std::clamp(degrees, 0.0, 50.0);
  controlsChanged();
}

void ControllerLink::setTestCylNum(int cylinder) {
  // The number is kept to 1..6; testCylSwitched sends it as the ModuleTest argument.
  m_panel.testCylNum = std::clamp(cylinder, 1, 6);
  controlsChanged();
}

void ControllerLink::setWriteFirmwareEnabled(bool enabled) {
  m_panel.writeFirmwareEnabled = enabled;
  controlsChanged();
}

void ControllerLink::setOscillEnabled(bool enabled) {
  m_panel.oscill.enabled = enabled;
  controlsChanged();
}

void ControllerLink::setPortOnEnabled(bool enabled) {
  m_panel.portOnEnabled = enabled;
  controlsChanged();
}

void ControllerLink::handAngleSwitched() {
  if (m_panel.handAngle.checked) {
    ModeSet(ServiceMode::ForcedAngle, static_cast<std::uint8_t>(std::trunc(m_panel.handAngleValue * 2.0)));
  } else {
    ModeSet(ServiceMode::None, 0);
  }
  // The angle is frozen while the mode runs.
  m_panel.handAngleValueEnabled = !m_panel.handAngle.checked;
}

void ControllerLink::testCylSwitched() {
  if (m_panel.testCyl.checked) {
    ModeSet(ServiceMode::ModuleTest, static_cast<std::uint8_t>(m_panel.testCylNum));
  } else {
    ModeSet(ServiceMode::None, 0);
  }
  m_panel.testCylNumEnabled = !m_panel.testCyl.checked;
}

void ControllerLink::puskAngleSwitched() {
  ModeSet(m_panel.puskAngle.checked ? ServiceMode::StartAngle : ServiceMode::None, 0);
}

void ControllerLink::autoWaveSwitched() {
  ModeSet(m_panel.autoWave.checked ? ServiceMode::SelfOscillation : ServiceMode::None, 0);
}

void ControllerLink::hotSparkSwitched() {
  ModeSet(m_panel.hotSpark.checked ? ServiceMode::PlugDrying : ServiceMode::None, 0);
}

void ControllerLink::analyzerSwitch() {
  const bool on = m_panel.oscill.checked;
  // Raw samples are taken only while the port is open; the flag is cleared when the box is
  // cleared.
  m_analyzerStream = on && m_port.isOpen();
  if (on) {
    if (m_port.isOpen()) {
      // ModeSet goes out before the port is closed and reopened, so the controller receives it on
      // the old connection.
      ModeSet(ServiceMode::Analyzer, 1);
      // Reopening drops whatever framed traffic was on its way; from now on every byte is a sample.
      closePort();
      (void)m_port.open();
    }
  } else if (m_port.isOpen()) {
    ModeSet(ServiceMode::None, 0);
    // When the analyzer is switched off, the controller is told to return to normal mode and then
    // the link is taken down.
    PortOFFClick();
  }
  notify([&](LinkObserver& o) { o.onAnalyzerSwitched(on); });
}

}  // namespace zelt
