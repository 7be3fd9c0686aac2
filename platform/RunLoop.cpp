#include "RunLoop.h"

#include <algorithm>

namespace kit {

RunLoop::RunLoop(Clock& clock) : m_clock(clock) {}

RunLoop::~RunLoop() {
  // Release every action (and the targets they keep) so that timer handles held elsewhere are left inert.
  auto queue = std::move(m_queue);
  for (auto& [key, timer] : queue) {
    timer->valid = false;
    timer->loop = nullptr;
    timer->action = nullptr;
  }
}

std::shared_ptr<TimerState> RunLoop::schedule(Nanos interval, bool repeats, std::function<void()> action, std::string op,
                                              bool internal) {
  auto t = std::make_shared<TimerState>();
  t->start = now();
  t->interval = interval;
  // A repeating timer of no interval would fire without end at one instant; the platform treats it as 0.1 ms.
  if (repeats && t->interval <= Nanos{0}) t->interval = Nanos{100'000};
  t->repeats = repeats;
  t->internal = internal;
  t->seq = m_nextSeq++;
  t->due = t->start + t->interval;
  t->op = std::move(op);
  t->action = std::move(action);
  t->loop = this;
  m_queue.emplace(Key{t->due, t->seq}, t);
  return t;
}

void RunLoop::invalidate(const std::shared_ptr<TimerState>& timer) {
  if (!timer || !timer->valid) return;
  timer->valid = false;
  m_queue.erase(Key{timer->due, timer->seq});
  timer->loop = nullptr;
  // Let go of the target now, not when the last handle goes.
  auto released = std::move(timer->action);
  timer->action = nullptr;
}

std::optional<Nanos> RunLoop::nextDue() const {
  if (m_queue.empty()) return std::nullopt;
  return m_queue.begin()->first.first;
}

bool RunLoop::fireNext(Nanos limit) {
  if (m_queue.empty()) return false;
  auto it = m_queue.begin();
  if (it->first.first > limit) return false;
  std::shared_ptr<TimerState> timer = it->second;  // kept alive across its own action
  m_queue.erase(it);
  ++timer->fires;
  std::function<void()> action = timer->action;  // a copy: the action may invalidate its own timer
  if (timer->repeats) {
    timer->due = timer->start + timer->interval * static_cast<Nanos::rep>(timer->fires + 1);
    m_queue.emplace(Key{timer->due, timer->seq}, timer);
  } else {
    timer->valid = false;
    timer->loop = nullptr;
    timer->action = nullptr;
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

void RunLoop::runUntil(Nanos until, VirtualClock& clock) {
  while (!m_queue.empty()) {
    Nanos due = m_queue.begin()->first.first;
    if (due > until) break;
    clock.set(due);
    fireNext(due);
  }
  clock.set(until);
}

std::vector<PendingTimer> RunLoop::pending() const {
  std::vector<PendingTimer> out;
  for (const auto& [key, timer] : m_queue)
    if (!timer->internal) out.push_back({timer->op, key.first});
  return out;
}

}  // namespace kit
