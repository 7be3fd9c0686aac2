// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The phone's screen: every frame, every touch and every drawing is in its points. The interface file is
// laid out on a 320 x 480-point screen (the desktop window's default); a phone's screen is as large as its
// display in points (360 x 720 on a 720 x 1440 display at 2x), and the views follow it by their
// autoresizing rules.
#include "platform/core/Geometry.h"

namespace kit {

inline constexpr float kScreenWidth = 320, kScreenHeight = 480;
// The screen the interface file is laid out on.
inline constexpr Rect kScreenBounds{{0, 0}, {kScreenWidth, kScreenHeight}};

// The screen the app is shown on now: the platform's, or the interface file's when there is no platform.
[[nodiscard]] Rect screenBounds();

}  // namespace kit
