#pragma once

#include <chrono>
#include <cstddef>
#include <string>
#include <unordered_map>

namespace zelt::repo {

// Counts events per key in fixed windows ("at most `limit` in each `window`, counted from the
// first one"). Not thread-safe: the HTTP layer calls it from its one network thread. Memory is
// bounded: expired keys are dropped when the table grows, and while it is full of live keys
// every new key is refused, so a flood from many addresses costs those addresses and not the
// memory of the service.
class WindowLimiter {
 public:
  using Clock = std::chrono::steady_clock;

  // limit 0: no limit.
  WindowLimiter(int limit, std::chrono::seconds window, std::size_t maxKeys = 100000);

  // Counts one event of `key` at `now`. Zero when it is allowed; otherwise how long until the
  // key's window ends (at least one second).
  [[nodiscard]] std::chrono::seconds hit(const std::string& key, Clock::time_point now);

  [[nodiscard]] std::size_t keys() const { return m_windows.size(); }

 private:
  struct Window {
    Clock::time_point start;
    int count = 0;
  };

  void dropExpired(Clock::time_point now);

  int m_limit;
  std::chrono::seconds m_window;
  std::size_t m_maxKeys;
  std::unordered_map<std::string, Window> m_windows;
};

}  // namespace zelt::repo
