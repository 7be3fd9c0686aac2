// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The time source of the run loop: the system's monotonic clock in a window, a virtual clock in tests.
#include <chrono>
#include <cstdint>

namespace kit {

using Nanos = std::chrono::nanoseconds;

class Clock {
 public:
  virtual ~Clock() = default;
  [[nodiscard]] virtual Nanos now() const = 0;
  // The time of day as the user's calendar has it, in milliseconds since 1970 (UTC): what a call due
  // after the app was closed is measured against, and what "Rings at 14:32" shows.
  [[nodiscard]] virtual std::int64_t wallMillis() const {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch()).count();
  }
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
  // A virtual day that starts at 2026-12-19 14:00:00 UTC and moves with the clock, so that traces
  // showing a time of day are the same on every run.
  static constexpr std::int64_t kWallEpochMillis = 1797688800000;
  [[nodiscard]] std::int64_t wallMillis() const override {
    return kWallEpochMillis + std::chrono::duration_cast<std::chrono::milliseconds>(m_now).count();
  }
  void set(Nanos t) {
    if (t > m_now) m_now = t;
  }

 private:
  Nanos m_now{0};
};

Nanos secondsToNanos(double seconds);
double nanosToSeconds(Nanos t);

}  // namespace kit
