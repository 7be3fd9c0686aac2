// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// When the window draws: at once when something changed, at most about sixty frames a second, every frame
// while something moves (a shake, the sheet's list, a coasting wheel), and only at the moments a view that
// changes by itself next changes (the activity indicator's spokes, the caret's blink: the views say when,
// kit::changesOnTheirOwn). Times are seconds on the host's clock.
#include <optional>

namespace window {

inline constexpr double kFrameInterval = 1.0 / 60;

struct FrameNeeds {
  bool changed = false;               // the app or the hands changed what is shown
  bool moving = false;                // a continuous animation runs
  std::optional<double> nextStep;     // when a view next changes by itself
};

// The moment the next frame is due, or none while nothing will change.
std::optional<double> nextFrameAt(const FrameNeeds& needs, double lastFrame);

}  // namespace window
