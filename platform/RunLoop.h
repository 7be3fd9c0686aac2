#pragma once
// The main run loop: a queue of timer deadlines kept in integer nanoseconds.
// A repeating timer keeps its schedule (its n-th fire is due at start + n * interval, whatever the
// lateness of the one before); timers due at the same moment fire in the order they were scheduled.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Clock.h"

namespace kit {

struct TimerState;

struct PendingTimer {
  std::string op;  // the operation it calls
  Nanos at;        // when it fires next
};

class RunLoop {
 public:
  explicit RunLoop(Clock& clock);
  ~RunLoop();
  RunLoop(const RunLoop&) = delete;
  RunLoop& operator=(const RunLoop&) = delete;

  [[nodiscard]] Nanos now() const { return m_clock.now(); }
  [[nodiscard]] Clock& clock() const { return m_clock; }

  // Schedules a timer; `internal` ones are the toolkit's own (a sound's end) and are not listed as pending.
  std::shared_ptr<TimerState> schedule(Nanos interval, bool repeats, std::function<void()> action, std::string op,
                                       bool internal = false);
  void invalidate(const std::shared_ptr<TimerState>& timer);

  [[nodiscard]] std::optional<Nanos> nextDue() const;
  // Fires every timer due at or before the clock's present time, earliest first. Returns how many fired.
  int fireDueTimers();
  // With a virtual clock: moves the clock to `until`, firing every timer due on the way at its own time.
  void runUntil(Nanos until, class VirtualClock& clock);

  [[nodiscard]] std::vector<PendingTimer> pending() const;
  [[nodiscard]] std::size_t size() const { return m_queue.size(); }

 private:
  using Key = std::pair<Nanos, std::uint64_t>;  // due time, scheduling order
  bool fireNext(Nanos limit);

  Clock& m_clock;
  std::uint64_t m_nextSeq = 0;
  std::map<Key, std::shared_ptr<TimerState>> m_queue;
};

struct TimerState {
  Nanos start{0};
  Nanos interval{0};
  bool repeats = false;
  bool valid = true;
  bool internal = false;
  std::uint64_t seq = 0;
  std::uint64_t fires = 0;
  Nanos due{0};
  std::string op;
  std::function<void()> action;
  RunLoop* loop = nullptr;
};

}  // namespace kit
