// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The main run loop: a queue of timer deadlines kept in integer nanoseconds.
// A repeating timer keeps its schedule (its n-th fire is due at start + n * interval, whatever the
// lateness of the one before); timers due at the same moment fire in the order they were scheduled.
//
// A host drives it: it sleeps until `nextDue()` (or until input) and then calls `fireDueTimers()`;
// the headless host moves its virtual clock to each deadline in turn and does the same.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Clock.h"

namespace kit {

enum class Repeats { No, Yes };
// The toolkit's own timers (a sound's end) are not the app's: they are not listed as pending.
enum class TimerOwner { App, Toolkit };

// A scheduled timer, as the loop keeps it; only the loop sees inside.
struct TimerState;
using TimerHandle = std::shared_ptr<TimerState>;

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

  // `op` names the operation the timer calls, for the pending list and the trace.
  TimerHandle schedule(Nanos interval, Repeats repeats, std::function<void()> action, std::string op,
                       TimerOwner owner = TimerOwner::App);
  // Takes the timer off its loop and lets go of its action; nothing for an empty or finished one.
  static void invalidate(const TimerHandle& timer);
  // Scheduled and not yet finished or invalidated.
  [[nodiscard]] static bool isValid(const TimerHandle& timer);

  [[nodiscard]] std::optional<Nanos> nextDue() const;
  // Fires every timer due at or before the clock's present time, earliest first (one scheduled on the
  // way for no later than now fires too). Returns how many fired.
  int fireDueTimers();

  [[nodiscard]] std::vector<PendingTimer> pending() const;
  [[nodiscard]] std::size_t size() const { return m_queue.size(); }

 private:
  using Key = std::pair<Nanos, std::uint64_t>;  // due time, scheduling order
  bool fireNext(Nanos limit);
  void remove(TimerState& timer);

  Clock& m_clock;
  std::uint64_t m_nextSeq = 0;
  std::map<Key, TimerHandle> m_queue;
};

}  // namespace kit
