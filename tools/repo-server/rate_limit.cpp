#include "rate_limit.h"

namespace zelt::repo {

WindowLimiter::WindowLimiter(int limit, std::chrono::seconds window, std::size_t maxKeys)
    : m_limit(limit), m_window(window), m_maxKeys(maxKeys) {}

void WindowLimiter::dropExpired(Clock::time_point now) {
  std::erase_if(m_windows, [&](const auto& item) { return now - item.second.start >= m_window; });
}

std::chrono::seconds WindowLimiter::hit(const std::string& key, Clock::time_point now) {
  using std::chrono::seconds;
  if (m_limit <= 0) {
    return seconds(0);
  }
  auto it = m_windows.find(key);
  if (it != m_windows.end() && now - it->second.start >= m_window) {
    it->second = Window{now, 0};
  }
  if (it == m_windows.end()) {
    if (m_windows.size() >= m_maxKeys) {
      dropExpired(now);
      if (m_windows.size() >= m_maxKeys) {
        return m_window;
      }
    }
    it = m_windows.emplace(key, Window{now, 0}).first;
  }
  Window& w = it->second;
  if (w.count >= m_limit) {
    const auto left = std::chrono::ceil<seconds>(w.start + m_window - now);
    return std::max(left, seconds(1));
  }
  ++w.count;
  return seconds(0);
}

}  // namespace zelt::repo
