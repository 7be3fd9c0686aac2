#pragma once
// The time source of the run loop: the system's monotonic clock in a window, a virtual clock in tests.
#include <chrono>

namespace kit {

using Nanos = std::chrono::nanoseconds;

class Clock {
 public:
  virtual ~Clock() = default;
  [[nodiscard]] virtual Nanos now() const = 0;
};

class SteadyClock final : public Clock {
 public:
  SteadyClock() : m_start(std::chrono::steady_clock::now()) {}
  [[nodiscard]] Nanos now() const override {
    return std::chrono::duration_cast<Nanos>(std::chrono::steady_clock::now() - m_start);
  }

 private:
  std::chrono::steady_clock::time_point m_start;
};

// Moves only when told to; the headless host and the tests step it.
class VirtualClock final : public Clock {
 public:
  [[nodiscard]] Nanos now() const override { return m_now; }
  void set(Nanos t) {
    if (t > m_now) m_now = t;
  }

 private:
  Nanos m_now{0};
};

Nanos secondsToNanos(double seconds);
double nanosToSeconds(Nanos t);

}  // namespace kit
