// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a vibration looks like in a window: the whole phone screen shakes sideways for a moment, the swing
// dying away. Times are seconds on the host's clock.
#include "platform/core/Geometry.h"

namespace window {

class Shake {
 public:
  static constexpr double kDuration = 0.4;  // seconds
  static constexpr float kAmplitude = 7;    // points, at the first swing
  static constexpr double kFrequency = 14;  // swings a second

  // A new vibration starts the shake again from its first swing.
  void begin(double now) { m_start = now; }
  [[nodiscard]] bool active(double now) const { return m_start >= 0 && now >= m_start && now < m_start + kDuration; }
  // The screen's offset at `now`; zero outside a shake.
  [[nodiscard]] kit::Point offset(double now) const;

 private:
  double m_start = -1;
};

}  // namespace window
