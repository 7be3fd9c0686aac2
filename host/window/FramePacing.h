#pragma once
// When the window draws: at once when something changed, at most about sixty frames a second, every frame
// while something moves (a shake, a turning wheel), and only at the moments a periodic animation steps
// (the activity indicator's spokes, the caret's blink). Times are seconds on the host's clock.
#include <optional>
#include <vector>

#include "platform/View.h"

namespace window {

inline constexpr double kFrameInterval = 1.0 / 60;

struct FrameNeeds {
  bool changed = false;               // the app or the hands changed what is shown
  bool moving = false;                // a continuous animation runs
  std::optional<double> nextStep;     // when a periodic animation next changes the picture
};

// The moment the next frame is due, or none while nothing will change.
std::optional<double> nextFrameAt(const FrameNeeds& needs, double lastFrame);

// When an activity indicator on the screen (visible and spinning) next moves a spoke, or none.
std::optional<double> nextSpinnerStep(const kit::View& window, double now);
// The same, for a screen whose spinning indicators are known (`spinners`: whether there are any).
std::optional<double> nextSpinnerStep(bool spinners, double now);
// The damage rectangles of the activity indicators on the screen that spin: what a step of theirs redraws.
std::vector<kit::Rect> spinnerRects(const kit::View& window);
// When a blinking caret next turns on or off.
double nextCaretBlink(double now);

}  // namespace window
