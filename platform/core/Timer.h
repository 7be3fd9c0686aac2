// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A scheduled timer on the main run loop. The handle may be empty: invalidating an empty timer does nothing.
// The action (and what it holds, such as the target) is kept until the timer has fired for the last time or is invalidated.
#include <functional>
#include <memory>
#include <string>

#include "platform/core/RunLoop.h"

namespace kit {

class Timer {
 public:
  Timer() = default;

  static Timer scheduledTimerWithTimeInterval(double seconds, std::function<void()> action, std::string selector,
                                              Repeats repeats);

  void invalidate();
  [[nodiscard]] bool isValid() const { return RunLoop::isValid(m_state); }
  explicit operator bool() const { return static_cast<bool>(m_state); }

 private:
  explicit Timer(TimerHandle s) : m_state(std::move(s)) {}
  TimerHandle m_state;
};

}  // namespace kit
