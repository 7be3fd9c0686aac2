// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/core/RunLoop.h"

namespace kit {

struct TimerState {
  Nanos start{0};
  Nanos interval{0};
  Repeats repeats = Repeats::No;
  TimerOwner owner = TimerOwner::App;
  std::uint64_t seq = 0;
  std::uint64_t fires = 0;
  Nanos due{0};
  std::string op;
  std::function<void()> action;
  RunLoop* loop = nullptr;  // null once finished or invalidated

  // Finished: lets go of the action (and the target it holds) now, not when the last handle goes.
  void finish() {
    loop = nullptr;
    auto released = std::move(action);
    action = nullptr;
  }
};

RunLoop::RunLoop(Clock& clock) : m_clock(clock) {}

RunLoop::~RunLoop() {
  // Release every action (and the targets they keep) so that timer handles held elsewhere are left inert.
  auto queue = std::move(m_queue);
  for (auto& [key, timer] : queue) timer->finish();
}

TimerHandle RunLoop::schedule(Nanos interval, Repeats repeats, std::function<void()> action, std::string op,
                              TimerOwner owner) {
  auto t = std::make_shared<TimerState>();
  t->start = now();
  t->interval = interval;
  // A repeating timer of no interval would fire without end at one instant; the platform treats it as 0.1 ms.
  if (repeats == Repeats::Yes && t->interval <= Nanos{0}) t->interval = Nanos{100'000};
  t->repeats = repeats;
  t->owner = owner;
  t->seq = m_nextSeq++;
  t->due = t->start + t->interval;
  t->op = std::move(op);
  t->action = std::move(action);
  t->loop = this;
  m_queue.emplace(Key{t->due, t->seq}, t);
  return t;
}

void RunLoop::remove(TimerState& timer) { m_queue.erase(Key{timer.due, timer.seq}); }

void RunLoop::invalidate(const TimerHandle& timer) {
  if (!timer || !timer->loop) return;
  timer->loop->remove(*timer);
  timer->finish();
}

bool RunLoop::isValid(const TimerHandle& timer) { return timer && timer->loop; }

std::optional<Nanos> RunLoop::nextDue() const {
  if (m_queue.empty()) return std::nullopt;
  return m_queue.begin()->first.first;
}

bool RunLoop::fireNext(Nanos limit) {
  if (m_queue.empty()) return false;
  auto it = m_queue.begin();
  if (it->first.first > limit) return false;
  TimerHandle timer = it->second;  // kept alive across its own action
  m_queue.erase(it);
  ++timer->fires;
  std::function<void()> action = timer->action;  // a copy: the action may invalidate its own timer
  if (timer->repeats == Repeats::Yes) {
    timer->due = timer->start + timer->interval * static_cast<Nanos::rep>(timer->fires + 1);
    m_queue.emplace(Key{timer->due, timer->seq}, timer);
  } else {
    timer->finish();
  }
  if (action) action();
  return true;
}

int RunLoop::fireDueTimers() {
  Nanos limit = now();
  int fired = 0;
  while (fireNext(limit)) ++fired;
  return fired;
}

std::vector<PendingTimer> RunLoop::pending() const {
  std::vector<PendingTimer> out;
  for (const auto& [key, timer] : m_queue)
    if (timer->owner == TimerOwner::App) out.push_back({timer->op, key.first});
  return out;
}

}  // namespace kit
