// SPDX-License-Identifier: GPL-3.0-or-later
#include "host/window/WindowPlacement.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "render/Renderer.h"

namespace window {

namespace {

// The narrowest phone screen the interface file is laid out for, and the widest phone display in window
// units (a large phone is 430 logical pixels wide).
constexpr float kNarrowest = render::kScreenWidth;
constexpr int kPhoneWidest = 480;

Placement atScale(kit::Size screen, float zoom) {
  return {static_cast<int>(std::lround(screen.width * zoom)), static_cast<int>(std::lround(screen.height * zoom)), false,
          zoom};
}

// As large as fits in `width` x `height`, the screen's aspect kept.
Placement filling(kit::Size screen, int width, int height) {
  const float zoom = std::min(float(width) / screen.width, float(height) / screen.height);
  return atScale(screen, std::max(zoom, 0.25f));
}

}  // namespace

Placement placeWindow(const DisplayInfo& d, int askedScale, bool askedFullscreen, int decorations,
                      std::optional<kit::Size> askedScreen) {
  const kit::Size screen = askedScreen.value_or(kit::Size{render::kScreenWidth, render::kScreenHeight});
  const bool portrait = d.usableHeight > d.usableWidth;
  const bool phone = portrait && d.touch;
  Placement p;
  if (askedScale == 1 || askedScale == 2) {
    p = atScale(screen, float(askedScale));
  } else if (d.usableWidth <= 0 || d.usableHeight <= 0) {
    p = atScale(screen, 1);
  } else if (phone && !askedScreen) {
    // The display is the phone screen: a point is a logical pixel of the shell, or less on a display
    // narrower than the narrowest screen laid out.
    const float zoom = std::min(1.0f, float(d.usableWidth) / kNarrowest);
    p = {d.usableWidth, d.usableHeight, true, zoom};
  } else if (portrait && d.usableWidth <= kPhoneWidest && !askedScreen) {
    // A phone's display without a touch screen to tell (its shell may make the window as large as the
    // display anyway): the window fills it, a point a window unit.
    const float zoom = std::min(1.0f, float(d.usableWidth) / kNarrowest);
    p = {d.usableWidth, d.usableHeight - decorations, false, zoom};
  } else if (portrait && float(d.usableWidth) < 2 * screen.width) {
    p = filling(screen, d.usableWidth, d.usableHeight - (phone ? 0 : decorations));
  } else {
    std::vector<float> scales{1, 2};
    if (d.ownScale > 1 && d.ownScale <= 4) scales.push_back(d.ownScale);
    std::sort(scales.begin(), scales.end(), std::greater<>());
    p = filling(screen, d.usableWidth, d.usableHeight - decorations);  // a display smaller than 1x
    for (float s : scales) {
      const Placement candidate = atScale(screen, s);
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
