#pragma once

#include <chrono>
#include <cstddef>
#include <list>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

// The policies by which the HTTP layer shares the service among its clients. None of them is
// thread-safe: the HTTP layer calls them from its one network thread. Each takes the time from
// its caller, so the tests drive them with a clock of their own.
namespace zelt::repo {

using LimitClock = std::chrono::steady_clock;

// Counts events per key in fixed windows ("at most `limit` in each `window`, counted from the
// first one"). The table is bounded, and a full table never refuses a newcomer: expired keys go
// first, then the key whose window started longest ago. Keys may name a wider prefix they belong
// to (an IPv6 /48 for a /64): once `spread` keys of one wider prefix are in the table, further
// keys of that prefix are counted together under the prefix, so one network cannot fill the
// table, nor multiply its allowance, with addresses of its own.
class WindowLimiter {
 public:
  using Clock = LimitClock;

  // limit 0: no limit. spread 0: wider prefixes are never counted together.
  WindowLimiter(int limit, std::chrono::seconds window, std::size_t maxKeys = 100000, std::size_t spread = 16);

  // Counts one event of `key` (which belongs to `wider`, or to nothing when empty) at `now`.
  // Zero when it is allowed; otherwise how long until the key's window ends (at least 1 s).
  [[nodiscard]] std::chrono::seconds hit(const std::string& key, Clock::time_point now,
                                         const std::string& wider = {});

  [[nodiscard]] std::size_t keys() const { return m_windows.size(); }

 private:
  struct Window {
    std::string key;
    std::string wider;
    Clock::time_point start;
    int count = 0;
  };
  using Order = std::list<Window>;

  void erase(Order::iterator it);
  Order::iterator insert(const std::string& key, const std::string& wider, Clock::time_point now);

  int m_limit;
  std::chrono::seconds m_window;
  std::size_t m_maxKeys;
  std::size_t m_spread;
  // Oldest window start first.
  Order m_order;
  std::unordered_map<std::string, Order::iterator> m_windows;
  // How many keys of each wider prefix are in the table.
  std::unordered_map<std::string, std::size_t> m_perWider;
};

// Connection slots: at most `perAddress` from one address and `total` in all. When every slot is
// taken, a newcomer from an address that holds fewer connections than the address holding the
// most still gets in, and one connection of that address is given up for it: a crowd of sockets
// from a few addresses cannot keep everyone else out.
class SlotPolicy {
 public:
  SlotPolicy(int total, int perAddress);

  enum class Verdict { Admit, AdmitInPlaceOf, RefuseAddress, RefuseFull };
  struct Decision {
    Verdict verdict = Verdict::RefuseFull;
    std::string victim;  // AdmitInPlaceOf: the address whose connection is to be closed
  };

  // A connection from `address`; `counted` false for one that no per-address limit applies to
  // (a trusted proxy). Admitted connections hold their slot until release(); for AdmitInPlaceOf
  // the victim's slot is already given up.
  [[nodiscard]] Decision admit(const std::string& address, bool counted);
  void release(const std::string& address, bool counted);

  [[nodiscard]] int total() const { return m_total; }
  [[nodiscard]] int of(const std::string& address) const;

 private:
  void setCount(const std::string& address, int from, int to);

  int m_maxTotal;
  int m_perAddress;
  int m_total = 0;
  std::unordered_map<std::string, int> m_count;
  // Addresses by the number of connections they hold (index 1 … perAddress).
  std::vector<std::unordered_map<std::string, char>> m_byCount;
};

// Work that is dear (the password hash of a deletion): at most `perKey` pieces of one key and
// `total` in all under way at once.
class WorkGate {
 public:
  WorkGate(int total, int perKey) : m_maxTotal(total), m_perKey(perKey) {}

  enum class Verdict { Enter, RefuseKey, RefuseFull };
  [[nodiscard]] Verdict enter(const std::string& key);
  void leave(const std::string& key);
  [[nodiscard]] int total() const { return m_total; }

 private:
  int m_maxTotal;
  int m_perKey;
  int m_total = 0;
  std::unordered_map<std::string, int> m_count;
};

// Refusals logged without flooding the log: one line per address and kind in each `interval`,
// the next one saying how many were left out in between, and at most `perSecond` such lines a
// second in all (those left out are counted in the next line that goes out).
class RefusalLog {
 public:
  using Clock = LimitClock;
  RefusalLog(std::chrono::seconds interval = std::chrono::seconds(10), int perSecond = 20,
             std::size_t maxKeys = 10000);

  // nullopt: leave this one out. Otherwise the suffix to add to the line (empty when nothing
  // was left out, else " (N more refusals not logged)").
  [[nodiscard]] std::optional<std::string> admit(const std::string& key, Clock::time_point now);

 private:
  struct Entry {
    Clock::time_point last;
    long leftOut = 0;
  };
  std::chrono::seconds m_interval;
  int m_perSecond;
  std::size_t m_maxKeys;
  std::unordered_map<std::string, Entry> m_entries;
  Clock::time_point m_second{};
  int m_inSecond = 0;
  long m_leftOutGlobally = 0;
};

}  // namespace zelt::repo
