/*
 * Implements the four admission policies: fixed-window counters per key, connection slots per
 * address, a gate on concurrent costly work, and a throttle on refusal log lines. WindowLimiter
 * keeps its windows in a list ordered by start, plus a map from key to list node and a count per
 * wider prefix; erase and insert keep all three in step. SlotPolicy mirrors each address's count
 * in a bucket indexed by that count, so admit finds the busiest address by scanning down from
 * perAddress.
 */
#include "rate_limit.h"

#include <algorithm>

namespace zelt::repo {

WindowLimiter::WindowLimiter(int limit, std::chrono::seconds window, std::size_t maxKeys, std::size_t spread)
    : m_limit(limit), m_window(window), m_maxKeys(std::max<std::size_t>(1, maxKeys)), m_spread(spread) {}

// The prefix entry goes when its count reaches zero, so m_perWider names only prefixes with keys
// in the table; the map entry is erased before the list node because it->key lives in that node.
void WindowLimiter::erase(Order::iterator it) {
  if (!it->wider.empty()) {
    if (auto w = m_perWider.find(it->wider); w != m_perWider.end() && --w->second == 0) {
      m_perWider.erase(w);
    }
  }
  m_windows.erase(it->key);
  m_order.erase(it);
}

WindowLimiter::Order::iterator WindowLimiter::insert(const std::string& key, const std::string& wider,
                                                     Clock::time_point now) {
  // Expired windows make room first, then the oldest live one: whoever is new always gets in.
  while (!m_order.empty() && (now - m_order.front().start >= m_window || m_windows.size() >= m_maxKeys)) {
    erase(m_order.begin());
  }
  // Appending keeps m_order sorted by start as long as callers pass times that never go backwards,
  // which is what lets the loop above look only at the front.
  m_order.push_back(Window{key, wider, now, 0});
  auto it = std::prev(m_order.end());
  m_windows.emplace(key, it);
  if (!wider.empty()) {
    ++m_perWider[wider];
  }
  return it;
}

// With limit 3 and a 10 s window, hits at 0, 1 and 2 s pass, a hit at 4 s returns 6 s, and a hit
// at 10 s starts a new window.
std::chrono::seconds WindowLimiter::hit(const std::string& key, Clock::time_point now, const std::string& wider) {
  using std::chrono::seconds;
  if (m_limit <= 0) {
    return seconds(0);
  }
  auto found = m_windows.find(key);
  Order::iterator it;
  if (found != m_windows.end()) {
    it = found->second;
    if (now - it->start >= m_window) {
      // A new window: the key moves to the young end.
      const std::string keptWider = it->wider;
      erase(it);
      it = insert(key, keptWider, now);
    }
  } else if (!wider.empty() && m_spread > 0 && m_perWider.contains(wider) && m_perWider[wider] >= m_spread) {
    // Too many keys of one wider prefix already: the newcomer shares the prefix's count.
    const std::string together = wider + " *";
    return hit(together, now);
  } else {
    it = insert(key, wider, now);
  }
  Window& w = *it;
  if (w.count >= m_limit) {
    const auto left = std::chrono::ceil<seconds>(w.start + m_window - now);
    return std::max(left, seconds(1));
  }
  // Refused hits are not counted, so the count never goes above the limit.
  ++w.count;
  return seconds(0);
}

// One bucket per count from 0 to perAddress, so a count is its own index; bucket 0 is never used.
SlotPolicy::SlotPolicy(int total, int perAddress)
    : m_maxTotal(total), m_perAddress(std::max(1, perAddress)), m_byCount(static_cast<std::size_t>(m_perAddress) + 1) {}

int SlotPolicy::of(const std::string& address) const {
  const auto it = m_count.find(address);
  return it == m_count.end() ? 0 : it->second;
}

// Counts outside 1 … perAddress have no bucket, and an address at zero leaves m_count, so of()
// reports 0 for it.
void SlotPolicy::setCount(const std::string& address, int from, int to) {
  const auto bucket = [&](int n) -> std::unordered_map<std::string, char>* {
    return n > 0 && n < static_cast<int>(m_byCount.size()) ? &m_byCount[static_cast<std::size_t>(n)] : nullptr;
  };
  if (auto* b = bucket(from)) {
    b->erase(address);
  }
  if (to <= 0) {
    m_count.erase(address);
    return;
  }
  m_count[address] = to;
  if (auto* b = bucket(to)) {
    b->emplace(address, 0);
  }
}

SlotPolicy::Decision SlotPolicy::admit(const std::string& address, bool counted) {
  // Uncounted connections take a slot from the total but never enter a bucket, so they are never
  // chosen as victims.
  const int mine = counted ? of(address) : 0;
  if (counted && mine >= m_perAddress) {
    return {Verdict::RefuseAddress, {}};
  }
  if (m_total < m_maxTotal) {
    ++m_total;
    if (counted) {
      setCount(address, mine, mine + 1);
    }
    return {Verdict::Admit, {}};
  }
  // Full: the address holding the most connections gives one up, if it holds at least two more
  // than the newcomer, so that slots only ever move towards a fairer share.
  for (int n = m_perAddress; n >= mine + 2; --n) {
    const auto& bucket = m_byCount[static_cast<std::size_t>(n)];
    if (bucket.empty()) {
      continue;
    }
    std::string victim = bucket.begin()->first;
    setCount(victim, n, n - 1);
    if (counted) {
      setCount(address, mine, mine + 1);
    }
    return {Verdict::AdmitInPlaceOf, std::move(victim)};
  }
  return {Verdict::RefuseFull, {}};
}

void SlotPolicy::release(const std::string& address, bool counted) {
  // Clamped so that an extra release cannot drive the total below zero.
  m_total = std::max(0, m_total - 1);
  if (counted) {
    const int mine = of(address);
    if (mine > 0) {
      setCount(address, mine, mine - 1);
    }
  }
}

WorkGate::Verdict WorkGate::enter(const std::string& key) {
  // A new key is created at 0 here and removed again below if it is refused, so refusals leave no
  // entries behind.
  int& mine = m_count[key];
  if (mine >= m_perKey) {
    return Verdict::RefuseKey;
  }
  if (m_total >= m_maxTotal) {
    if (mine == 0) {
      m_count.erase(key);
    }
    return Verdict::RefuseFull;
  }
  ++mine;
  ++m_total;
  return Verdict::Enter;
}

void WorkGate::leave(const std::string& key) {
  // A key that never entered changes nothing, not even the total.
  if (auto it = m_count.find(key); it != m_count.end()) {
    if (--it->second <= 0) {
      m_count.erase(it);
    }
    --m_total;
  }
}

RefusalLog::RefusalLog(std::chrono::seconds interval, int perSecond, std::size_t maxKeys)
    : m_interval(interval), m_perSecond(perSecond), m_maxKeys(maxKeys) {}

std::optional<std::string> RefusalLog::admit(const std::string& key, Clock::time_point now) {
  auto it = m_entries.find(key);
  // A key inside its interval is counted without using up the per-second quota.
  if (it != m_entries.end() && now - it->second.last < m_interval) {
    ++it->second.leftOut;
    return std::nullopt;
  }
  // The second runs from the first line after a reset, not from a clock boundary.
  if (now - m_second >= std::chrono::seconds(1)) {
    m_second = now;
    m_inSecond = 0;
  }
  if (m_inSecond >= m_perSecond) {
    if (it != m_entries.end()) {
      ++it->second.leftOut;
    } else {
      ++m_leftOutGlobally;
    }
    return std::nullopt;
  }
  ++m_inSecond;
  if (it == m_entries.end()) {
    if (m_entries.size() >= m_maxKeys) {
      std::erase_if(m_entries, [&](const auto& e) { return now - e.second.last >= m_interval; });
      if (m_entries.size() >= m_maxKeys) {
        // Every key is recent: the count of the ones dropped goes on globally.
        for (const auto& [k, e] : m_entries) {
          m_leftOutGlobally += e.leftOut;
        }
        m_entries.clear();
      }
    }
    it = m_entries.emplace(key, Entry{now, 0}).first;
  }
  // A key with 3 left out and 2 left out globally gets " (5 more refusals not logged)", and both
  // counts start again from zero.
  const long leftOut = it->second.leftOut + m_leftOutGlobally;
  it->second = Entry{now, 0};
  m_leftOutGlobally = 0;
  if (leftOut == 0) {
    return std::string();
  }
  return " (" + std::to_string(leftOut) + " more refusals not logged)";
}

}  // namespace zelt::repo
