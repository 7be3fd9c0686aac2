// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/toolkit/Scroller.h"

#include <algorithm>
#include <cmath>

namespace kit {

namespace {
constexpr double kSpeedWindow = 0.08;   // seconds of finger motion that make up its speed
constexpr double kStillAfter = 0.05;    // a finger that rested this long before lifting flicks nothing
constexpr double kFlickCoast = 0.35;    // seconds the content coasts at the release speed, roughly
constexpr double kFlickSpeed = 60;      // points a second below which a release is no flick
}  // namespace

void Scroller::setRange(float min, float max, float step) {
  m_min = min;
  m_max = std::max(min, max);
  m_step = std::max(0.0f, step);
  if (!m_held && !m_animating) m_position = resting(m_position);
  if (m_animating) m_to = resting(m_to);
}

void Scroller::jumpTo(float position) {
  m_held = false;
  m_animating = false;
  m_samples.clear();
  m_position = resting(position);
}

float Scroller::resting(float position) const {
  float p = std::clamp(position, m_min, m_max);
  if (m_step > 0) p = std::clamp(m_min + std::round((p - m_min) / m_step) * m_step, m_min, m_max);
  return p;
}

float Scroller::withGive(float raw) const {
  if (raw < m_min) return m_min - (m_min - raw) / 2;
  if (raw > m_max) return m_max + (raw - m_max) / 2;
  return raw;
}

void Scroller::grab(float fingerPosition, double now) {
  m_animating = false;
  m_held = true;
  m_grabPosition = m_position;
  m_grabFinger = fingerPosition;
  m_samples.clear();
  m_samples.push_back({now, fingerPosition});
}

void Scroller::drag(float fingerPosition, double now) {
  if (!m_held) return;
  // Undo the give before adding the finger's way, so that the content returns under the finger.
  m_position = withGive(m_grabPosition + (m_grabFinger - fingerPosition));
  m_samples.push_back({now, fingerPosition});
  while (m_samples.size() > 2 && m_samples.front().time < now - kSpeedWindow) m_samples.pop_front();
}

double Scroller::fingerSpeed(double now) const {
  if (m_samples.size() < 2 || now - m_samples.back().time > kStillAfter) return 0;
  const Sample& a = m_samples.front();
  const Sample& b = m_samples.back();
  const double dt = b.time - a.time;
  if (dt <= 1e-4) return 0;
  return -(b.finger - a.finger) / dt;  // content moves against the finger
}

void Scroller::release(double now) {
  if (!m_held) return;
  m_held = false;
  const double speed = fingerSpeed(now);
  m_samples.clear();
  const bool flick = std::abs(speed) >= kFlickSpeed;
  const float target = resting(m_position + (flick ? static_cast<float>(speed * kFlickCoast) : 0.0f));
  const double distance = std::abs(target - m_position);
  // A flick eases out from the finger's speed (an ease-out cubic starts at 3 x distance / duration);
  // a slow release glides to rest quickly.
  const double duration = flick ? std::clamp(3 * distance / std::abs(speed), 0.2, 1.2)
                                : std::clamp(0.1 + distance / 500, 0.12, 0.35);
  scrollTo(target, now, duration);
}

void Scroller::scrollTo(float target, double now, double duration) {
  m_held = false;
  m_samples.clear();
  m_from = m_position;
  m_to = resting(target);
  m_start = now;
  m_duration = std::max(0.0, duration);
  m_animating = true;
  step(now);
}

bool Scroller::step(double now) {
  if (!m_animating) return false;
  const double t = m_duration > 0 ? std::clamp((now - m_start) / m_duration, 0.0, 1.0) : 1.0;
  const double eased = 1 - std::pow(1 - t, 3);
  m_position = m_from + static_cast<float>(eased) * (m_to - m_from);
  if (t >= 1.0) {
    m_position = m_to;
    m_animating = false;
  }
  return m_animating;
}

}  // namespace kit
