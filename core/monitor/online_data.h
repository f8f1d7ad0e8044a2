#pragma once

#include <cstdint>

#include "monitor/live_history.h"
#include "monitor/telemetry_record.h"

namespace zelt {

// How the per-record update runs this time.
struct ShowOptions {
  bool counting = true;    // errors are counted live, not while a log plays back
  bool recording = false;  // a recording runs: label changes do not beep
};

struct ShowResult {
  // The record's label count differs from the one shown: beep at 1300 Hz for 200 ms.
  bool labelBeep = false;
};

// The data side of the live window: the current telemetry record (live decoding and log
// playback both write it), the chart history, the tachometer averaging, the error counters and
// the label counter. The window shows what is here; nothing here knows a window.
class OnlineData {
 public:
  [[nodiscard]] TelemetryRecord& record() { return m_record; }
  [[nodiscard]] const TelemetryRecord& record() const { return m_record; }
  [[nodiscard]] const LiveHistory& history() const { return m_history; }
  [[nodiscard]] const ErrorCounters& counters() const { return m_counters; }
  [[nodiscard]] DisplaySpeedAverager& speedAverager() { return m_speed; }

  // The per-record update: shifts the history and appends the current record with the display
  // speed, counts errors when asked, and takes the record's label count for display. The caller
  // then moves the dials, lamps and chart from history() and appends the record to the log
  // while recording.
  ShowResult ShowOnlineData(const ShowOptions& options);

  // Zeroes the displayed fields of the current record and the four counters. The vehicle speed,
  // sensor voltages, period code, knock overlay, mode byte, label count and spare bytes stay.
  void ClearOnlineData();

  // "Очистить графики": an all-zero history, a cleared record, then one update that stores it.
  ShowResult ClearGraphExecute(const ShowOptions& options);

  // Writes history slot `index` straight from a record, without averaging (rebuilding the
  // history for a paused log).
  void setHistorySlot(std::size_t index, const TelemetryRecord& record);
  [[nodiscard]] static HistorySlot historySlotOf(const TelemetryRecord& record, double displaySpeed);

  // Right click on a counter label.
  void ErrorZero(ErrorCounter counter) { m_counters.reset(counter); }

  // The newest history values as the lamps and dials read them.
  [[nodiscard]] std::uint8_t shownErrorByte() const;
  [[nodiscard]] std::uint8_t shownFlagByte() const;
  // The engine speed as the tachometer and the map marker show it: display speed × 10.
  [[nodiscard]] double shownEngineSpeed() const;
  [[nodiscard]] std::int32_t shownLabelCount() const { return m_shownLabelCount; }

  // The label counter copied into every decoded record. Reset when a recording starts and when a
  // connection is made.
  [[nodiscard]] std::int32_t labelCounter() const { return m_labelCounter; }
  void resetLabelCounter() { m_labelCounter = 0; }
  // "Метка": counts only while recording; true when the caller should beep.
  bool LabelExecute(bool recording);

 private:
  TelemetryRecord m_record;
  LiveHistory m_history;
  DisplaySpeedAverager m_speed;
  ErrorCounters m_counters;
  std::int32_t m_shownLabelCount = 0;
  std::int32_t m_labelCounter = 0;
};

}  // namespace zelt
