#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace zelt {

inline constexpr std::size_t kHistoryChannelCount = 13;
inline constexpr std::size_t kHistoryLength = 41;  // index 0 oldest, 40 newest

enum class HistoryChannel : std::size_t {
  AdvanceAngle = 0,
  LoadPoint = 1,
  DisplaySpeed = 2,  // tens of rpm
  Acceleration = 3,
  ManifoldPressure = 4,
  CoolantTemperature = 5,
  SupplyVoltage = 6,
  KnockLevel = 7,
  ErrorByte = 8,
  FlagByte = 9,
  Timestamp = 10,
  ChargeValue = 11,
  DebugWord = 12,
};

// The values of one history slot, in channel order.
using HistorySlot = std::array<double, kHistoryChannelCount>;

// The last 41 values of each charted quantity.
class LiveHistory {
 public:
  [[nodiscard]] double value(HistoryChannel channel, std::size_t index) const;
  [[nodiscard]] const std::array<double, kHistoryLength>& channel(HistoryChannel channel) const {
    return m_values[static_cast<std::size_t>(channel)];
  }
  [[nodiscard]] double newest(HistoryChannel channel) const { return value(channel, kHistoryLength - 1); }

  // Drops the oldest value of every channel and writes `slot` as the newest.
  void push(const HistorySlot& slot);
  // Writes every channel at `index` (0..40; any other index does nothing).
  void setSlot(std::size_t index, const HistorySlot& slot);
  void clear() { m_values = {}; }

 private:
  std::array<std::array<double, kHistoryLength>, kHistoryChannelCount> m_values{};
};

// The engine speed shown on the tachometer and charted, in tens of rpm. With averaging on it
// collects N samples, publishes their integer mean on the next record (which is not itself
// counted) and keeps it for the N records that follow: one change every N + 1 records. The state
// lives for the whole run and is never reset.
class DisplaySpeedAverager {
 public:
  void setAveraging(bool enabled, int sampleCount);
  [[nodiscard]] bool averaging() const { return m_enabled; }
  [[nodiscard]] int sampleCount() const { return m_n; }

  // The display speed for the next record.
  [[nodiscard]] double next(double engineSpeed);

 private:
  bool m_enabled = false;
  int m_n = 2;
  std::int64_t m_samples = 0;
  std::int64_t m_accumulator = 0;
  std::int64_t m_lastAverage = 0;
};

// The four error counters of the lamp panel, in the order of the error bits 0, 1, 2 and 7.
enum class ErrorCounter : std::size_t { AdvanceLimited = 0, MapSensor = 1, ReferencePin = 2, Watchdog = 3 };

class ErrorCounters {
 public:
  static constexpr int kLimit = 9999;

  // Counts one record: each counter whose bit is set in `errorByte` grows by one up to 9999.
  void count(std::uint8_t errorByte);
  void reset(ErrorCounter counter);
  void resetAll() { m_values = {}; }
  [[nodiscard]] int value(ErrorCounter counter) const { return m_values[static_cast<std::size_t>(counter)]; }

  // The error bit behind each counter.
  static constexpr std::array<int, 4> kBits = {0, 1, 2, 7};

 private:
  std::array<int, 4> m_values{};
};

}  // namespace zelt
