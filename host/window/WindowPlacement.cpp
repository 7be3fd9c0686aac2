#include "host/window/WindowPlacement.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "render/Renderer.h"

namespace window {

namespace {

constexpr int kW = static_cast<int>(render::kScreenWidth), kH = static_cast<int>(render::kScreenHeight);

Placement atScale(float scale) {
  return {static_cast<int>(std::lround(kW * scale)), static_cast<int>(std::lround(kH * scale)), false};
}

// As large as fits in `width` x `height`, the screen's aspect kept.
Placement filling(int width, int height) {
  const float scale = std::min(float(width) / kW, float(height) / kH);
  return atScale(std::max(scale, 0.25f));
}

}  // namespace

Placement placeWindow(const DisplayInfo& d, int askedScale, bool askedFullscreen, int decorations) {
  const bool portrait = d.usableHeight > d.usableWidth;
  const bool phone = portrait && d.touch;
  Placement p;
  if (askedScale == 1 || askedScale == 2) {
    p = atScale(float(askedScale));
  } else if (d.usableWidth <= 0 || d.usableHeight <= 0) {
    p = atScale(1);
  } else if (portrait && d.usableWidth < 2 * kW) {
    p = filling(d.usableWidth, d.usableHeight - (phone ? 0 : decorations));
  } else {
    std::vector<float> scales{1, 2};
    if (d.ownScale > 1 && d.ownScale <= 4) scales.push_back(d.ownScale);
    std::sort(scales.begin(), scales.end(), std::greater<>());
    p = filling(d.usableWidth, d.usableHeight - decorations);  // a display smaller than 1x
    for (float s : scales) {
      const Placement candidate = atScale(s);
      if (candidate.width <= d.usableWidth && candidate.height + decorations <= d.usableHeight) {
        p = candidate;
        break;
      }
    }
  }
  p.fullscreen = askedFullscreen || (askedScale == 0 && phone);
  return p;
}

}  // namespace window
