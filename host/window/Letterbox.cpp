// SPDX-License-Identifier: GPL-3.0-or-later
#include "host/window/Letterbox.h"

#include <algorithm>
#include <cmath>

#include "render/Renderer.h"

namespace window {

namespace {
// Fits the phone screen into the window's pixels and converts between the two. fitScreen settles
// one scale and the centring offsets; toScreen takes the offsets off and divides by that scale,
// and toOutput does the reverse. The window's opening size is chosen apart from this, as one or
// two times the fixed screen size.
constexpr float kScreenW = render::kScreenWidth, kScreenH = render::kScreenHeight;
constexpr int kTitleBarRoom = 60;  // window decorations and a panel, roughly
}  // namespace

Letterbox fitScreen(int width, int height, kit::Size screen) {
  Letterbox box;
  // Written as !(x > 0) so that NaN is refused as well; the box returned is empty, with scale 0.
  if (width <= 0 || height <= 0 || !(screen.width > 0) || !(screen.height > 0)) return box;
  box.scale = std::min(float(width) / screen.width, float(height) / screen.height);
  // For 320x480 points in 700x1000 pixels the scale is min(2.1875, 2.083), the width 666.7 rounds
  // to 667, and x becomes 33 / 2 = 16. The clamp keeps a very thin screen at least one pixel wide.
  box.width = std::clamp(static_cast<int>(std::lround(screen.width * box.scale)), 1, width);
  box.height = std::clamp(static_cast<int>(std::lround(screen.height * box.scale)), 1, height);
  box.x = (width - box.width) / 2;
  box.y = (height - box.height) / 2;
  return box;
}

kit::Point Letterbox::toScreen(float px, float py) const {
  // An empty box may have scale 0, so this avoids dividing by it and gives a point outside the
  // screen.
  if (empty()) return {-1, -1};
  return {(px - float(x)) / scale, (py - float(y)) / scale};
}

kit::Rect Letterbox::toOutput(kit::Rect screen) const {
  return kit::makeRect(float(x) + screen.minX() * scale, float(y) + screen.minY() * scale, screen.size.width * scale,
                       screen.size.height * scale);
}

WindowSize windowSizeForScale(int scale) {
  scale = std::clamp(scale, 1, 2);
  return {static_cast<int>(kScreenW) * scale, static_cast<int>(kScreenH) * scale};
}

int defaultScale(int usableWidth, int usableHeight) {
  const WindowSize twice = windowSizeForScale(2);
  return usableWidth >= twice.width && usableHeight >= twice.height + kTitleBarRoom ? 2 : 1;
}

}  // namespace window
