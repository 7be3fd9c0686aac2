// SPDX-License-Identifier: GPL-3.0-or-later
#include "host/window/FramePacing.h"

#include <algorithm>

namespace window {

std::optional<double> nextFrameAt(const FrameNeeds& needs, double lastFrame) {
  const double earliest = lastFrame + kFrameInterval;
  std::optional<double> at;
  if (needs.changed || needs.moving) at = earliest;
  if (needs.nextStep) {
    // A step due too soon is put off: with the last frame at 10.0 and a step at 10.005, the frame
    // comes at about 10.0167.
    const double step = std::max(*needs.nextStep, earliest);
    at = at ? std::min(*at, step) : step;
  }
  return at;
}

}  // namespace window
