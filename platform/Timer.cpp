/*
 * Schedules an action on the current platform's run loop, once or repeating, and cancels it
 * through the loop its state points to.
 */
#include "Timer.h"

#include "Platform.h"

namespace kit {

Timer Timer::scheduledTimerWithTimeInterval(double seconds, std::function<void()> action, std::string selector,
                                            Repeats repeats) {
  RunLoop& loop = Platform::current().runLoop();
  return Timer(loop.schedule(secondsToNanos(seconds), repeats == Repeats::Yes, std::move(action), std::move(selector)));
}

void Timer::invalidate() {
  // With no state or no loop, the call does nothing.
  if (!m_state || !m_state->loop) return;
  m_state->loop->invalidate(m_state);
}

}  // namespace kit
