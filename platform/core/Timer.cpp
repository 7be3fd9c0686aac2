// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/core/Timer.h"

#include "platform/core/Services.h"

namespace kit {

// Schedules on the current services' run loop, so `Services::current` throws if none are
// installed.
Timer Timer::scheduledTimerWithTimeInterval(double seconds, std::function<void()> action, std::string selector,
                                            Repeats repeats) {
  RunLoop& loop = Services::current().runLoop();
  return Timer(loop.schedule(secondsToNanos(seconds), repeats, std::move(action), std::move(selector)));
}

void Timer::invalidate() {
  // The handle is kept: a non-empty timer still converts to true, but `isValid` now gives false.
  RunLoop::invalidate(m_state);
}

}  // namespace kit
