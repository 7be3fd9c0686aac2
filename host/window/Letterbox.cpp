#include "host/window/Letterbox.h"

#include <algorithm>
#include <cmath>

#include "render/Renderer.h"

namespace window {

namespace {
constexpr float kW = render::kScreenWidth, kH = render::kScreenHeight;
constexpr int kTitleBarRoom = 60;  // window decorations and a panel, roughly
}  // namespace

Letterbox fitScreen(int width, int height) {
  Letterbox box;
  if (width <= 0 || height <= 0) return box;
  box.scale = std::min(float(width) / kW, float(height) / kH);
  box.width = std::clamp(static_cast<int>(std::lround(kW * box.scale)), 1, width);
  box.height = std::clamp(static_cast<int>(std::lround(kH * box.scale)), 1, height);
  box.x = (width - box.width) / 2;
  box.y = (height - box.height) / 2;
  return box;
}

kit::Point Letterbox::toScreen(float px, float py) const {
  if (empty()) return {-1, -1};
  return {(px - float(x)) / scale, (py - float(y)) / scale};
}

kit::Rect Letterbox::toOutput(kit::Rect screen) const {
  return kit::makeRect(float(x) + screen.minX() * scale, float(y) + screen.minY() * scale, screen.size.width * scale,
                       screen.size.height * scale);
}

WindowSize windowSizeForScale(int scale) {
  scale = std::clamp(scale, 1, 2);
  return {static_cast<int>(kW) * scale, static_cast<int>(kH) * scale};
}

int defaultScale(int usableWidth, int usableHeight) {
  const WindowSize twice = windowSizeForScale(2);
  return usableWidth >= twice.width && usableHeight >= twice.height + kTitleBarRoom ? 2 : 1;
}

}  // namespace window
