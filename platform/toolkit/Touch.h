// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One finger on the screen, as the touch router hands it to the view that took it.
#include "platform/core/Geometry.h"

namespace kit {

class TouchRouter;

// A finger that moves farther than this from where it landed drags instead of tapping.
inline constexpr float kTapSlop = 8;

struct Touch {
  Point point;          // where the finger is, in screen points
  Point local;          // the same, in the coordinates of the view that has the touch
  Point start;          // where it landed, in screen points
  double time = 0;      // seconds on the host's clock
  bool moved = false;   // it has gone farther than kTapSlop from where it landed
  bool inside = false;  // the view that has the touch (or one inside it) is under the finger
  TouchRouter* router = nullptr;
};

}  // namespace kit
