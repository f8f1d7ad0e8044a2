/*
 * Keeps the current record and turns it into chart history slots. ShowOnlineData averages the
 * display speed and pushes one slot, while setHistorySlot writes slots directly for a paused log.
 * The lamps and the tachometer read the newest slot, so they show what the history holds rather
 * than the raw record.
 */
#include "monitor/online_data.h"

#include <cmath>
#include <limits>

namespace zelt {
namespace {

std::uint8_t truncByte(double v) {
  // The range test is written negated so that NaN, which fails every comparison, also gives 0. A
  // value of 255.9 gives 255.
  if (!(v >= 0.0 && v < 256.0)) {
    return 0;  // the channels hold bytes; anything else came from a damaged log
  }
  return static_cast<std::uint8_t>(v);
}

}  // namespace

HistorySlot OnlineData::historySlotOf(const TelemetryRecord& r, double displaySpeed) {
  HistorySlot s{};
  auto at = [&s](HistoryChannel c) -> double& { return s[static_cast<std::size_t>(c)]; };
  at(HistoryChannel::AdvanceAngle) = r.advanceAngle;
  at(HistoryChannel::LoadPoint) = r.loadPoint;
  // The caller supplies the display speed: averaged for live updates, and a plain tenth of the
  // engine speed when the history is rebuilt.
  at(HistoryChannel::DisplaySpeed) = displaySpeed;
  at(HistoryChannel::Acceleration) = r.acceleration;
  at(HistoryChannel::ManifoldPressure) = r.manifoldPressure;
  at(HistoryChannel::CoolantTemperature) = r.coolantTemperature;
  at(HistoryChannel::SupplyVoltage) = r.supplyVoltage;
  at(HistoryChannel::KnockLevel) = r.knockLevel;
  at(HistoryChannel::ErrorByte) = r.errorByte;
  at(HistoryChannel::FlagByte) = r.flagByte;
  at(HistoryChannel::Timestamp) = r.timestamp;
  at(HistoryChannel::ChargeValue) = r.chargeValue;
  at(HistoryChannel::DebugWord) = r.debugWord;
  return s;
}

ShowResult OnlineData::ShowOnlineData(const ShowOptions& options) {
  const double displaySpeed = m_speed.next(m_record.engineSpeed);
  // The debug word goes into its channel with the rest, so that a live history and one
  // rebuilt from a paused log hold the same values.
  m_history.push(historySlotOf(m_record, displaySpeed));
  // Errors are counted after the push, because shownErrorByte reads the slot that was just
  // appended.
  if (options.counting) {
    m_counters.count(shownErrorByte());
  }
  ShowResult result;
  result.labelBeep = m_shownLabelCount != m_record.labelCount && !options.recording;
  // The label count is taken even while recording, so a label change seen then does not beep
  // later, once recording stops.
  m_shownLabelCount = m_record.labelCount;
  return result;
}

void OnlineData::ClearOnlineData() {
  TelemetryRecord& r = m_record;
  r.engineSpeed = 0;
  r.loadPoint = 0;
  r.coolantTemperature = 0;
  r.manifoldPressure = 0;
  r.acceleration = 0;
  r.supplyVoltage = 0;
  r.knockLevel = 0;
  r.advanceAngle = 0;
  r.timestamp = 0;
  r.errorByte = 0;
  r.flagByte = 0;
  r.chargeValue = 0;
  r.debugWord = 0;
  m_counters.resetAll();
}

ShowResult OnlineData::ClearGraphExecute(const ShowOptions& options) {
  m_history.clear();
  ClearOnlineData();
  return ShowOnlineData(options);
}

void OnlineData::setHistorySlot(std::size_t index, const TelemetryRecord& record) {
  // A tenth of the engine speed, so that shownEngineSpeed gives it back: 3000 is stored as 300 in
  // the slot and reads as 3000.
  m_history.setSlot(index, historySlotOf(record, 0.1 * static_cast<double>(record.engineSpeed)));
}

std::uint8_t OnlineData::shownErrorByte() const {
  return truncByte(m_history.newest(HistoryChannel::ErrorByte));
}

std::uint8_t OnlineData::shownFlagByte() const {
  return truncByte(m_history.newest(HistoryChannel::FlagByte));
}

double OnlineData::shownEngineSpeed() const {
  return m_history.newest(HistoryChannel::DisplaySpeed) * 10.0;
}

bool OnlineData::LabelExecute(bool recording) {
  if (!recording) {
    return false;
  }
  // The counter stops at the int32 maximum instead of overflowing, and the call still asks for a
  // beep.
  if (m_labelCounter < std::numeric_limits<std::int32_t>::max()) {
    ++m_labelCounter;
  }
  return true;
}

}  // namespace zelt
