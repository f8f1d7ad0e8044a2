/*
 * Keeps the chart history, the averaged display speed and the error counters. The history holds
 * one 41-value array per channel. A push shifts every channel by one, while setSlot overwrites one
 * index in all channels. The averager and the counters keep their own state between calls.
 */
#include "monitor/live_history.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace zelt {
namespace {

// trunc() into an integer that cannot overflow: a damaged log can carry any single there.
std::int64_t truncSaturated(double v) {
  // Within the range of std::int64_t and exactly representable as a double, so the cast cannot
  // overflow.
  constexpr double kLimit = 1e15;
  if (std::isnan(v)) {
    return 0;
  }
  return static_cast<std::int64_t>(std::trunc(std::clamp(v, -kLimit, kLimit)));
}

}  // namespace

double LiveHistory::value(HistoryChannel channel, std::size_t index) const {
  const auto c = static_cast<std::size_t>(channel);
  // An out-of-range channel or index reads as 0 rather than failing.
  if (c >= kHistoryChannelCount || index >= kHistoryLength) {
    return 0.0;
  }
  return m_values[c][index];
}

void LiveHistory::push(const HistorySlot& slot) {
  for (std::size_t c = 0; c < kHistoryChannelCount; ++c) {
    auto& values = m_values[c];
    // Index 0 is dropped and every value moves one place older, freeing index 40.
    std::copy(values.begin() + 1, values.end(), values.begin());
    values[kHistoryLength - 1] = slot[c];
  }
}

void LiveHistory::setSlot(std::size_t index, const HistorySlot& slot) {
  if (index >= kHistoryLength) {
    return;
  }
  for (std::size_t c = 0; c < kHistoryChannelCount; ++c) {
    m_values[c][index] = slot[c];
  }
}

void DisplaySpeedAverager::setAveraging(bool enabled, int sampleCount) {
  m_enabled = enabled;
  // E.g. 0 becomes 1 and 15 becomes 10, which also keeps the division below from seeing zero.
  m_n = std::clamp(sampleCount, 1, 10);
}

double DisplaySpeedAverager::next(double engineSpeed) {
  if (!m_enabled) {
    return 0.1 * engineSpeed;
  }
  // With N = 2 and speeds 1000 then 1200 rpm, the accumulator reaches 100 then 220. The third call
  // ignores its speed and publishes 220 / 2 = 110. Until then the last average is returned.
  if (m_samples < m_n) {
    m_accumulator = truncSaturated(static_cast<double>(m_accumulator) + 0.1 * engineSpeed);
    ++m_samples;
  } else {
    m_samples = 0;
    // Integer division truncates, e.g. 221 / 2 gives 110.
    m_lastAverage = m_accumulator / m_n;
    m_accumulator = 0;
  }
  return static_cast<double>(m_lastAverage);
}

void ErrorCounters::count(std::uint8_t errorByte) {
  for (std::size_t i = 0; i < kBits.size(); ++i) {
    if ((errorByte >> kBits[i]) & 1) {
      // Stops at kLimit, so a counter never passes 9999.
      m_values[i] = std::min(m_values[i] + 1, kLimit);
    }
  }
}

void ErrorCounters::reset(ErrorCounter counter) {
  const auto i = static_cast<std::size_t>(counter);
  // A value outside the four counters is ignored.
  if (i < m_values.size()) {
    m_values[i] = 0;
  }
}

}  // namespace zelt
