// SPDX-License-Identifier: GPL-3.0-or-later
#include "host/window/Shake.h"

#include <cmath>
#include <numbers>

namespace window {

kit::Point Shake::offset(double now) const {
  if (!active(now)) return {};
  const double t = now - m_start;
  // Damped so that the last swing is small, and faded to exactly zero at the end.
  const double envelope = std::exp(-t / (kDuration / 3)) * (1 - t / kDuration);
  return {static_cast<float>(kAmplitude * envelope * std::sin(2 * std::numbers::pi * kFrequency * t)), 0};
}

}  // namespace window
