#pragma once
// The phone's screen: every frame in the interface file, every touch and every drawing is in its points.
#include "Geometry.h"

namespace kit {

inline constexpr float kScreenWidth = 320, kScreenHeight = 480;
inline constexpr Rect kScreenBounds{{0, 0}, {kScreenWidth, kScreenHeight}};

}  // namespace kit
