// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/toolkit/TopInset.h"

#include <algorithm>
#include <limits>

namespace kit {

namespace {

// Between the bar and the view nearest it, and between the views that move and those that stay below.
constexpr float kGap = 4;

// What must keep clear of the rest: text, a control, a group of views, a picture that is not a backdrop.
// A plain view (a shade) or a picture across the whole width lies under the others anyway.
bool isContent(const View& v, float width) {
  if (v.kind() == ViewKind::View) return !v.subviews().empty();
  if (v.kind() == ViewKind::ImageView) return v.frame().size.width < width;
  return true;
}

bool sideBySide(const Rect& a, const Rect& b) { return a.minX() < b.maxX() && b.minX() < a.maxX(); }

}  // namespace

bool followsTopInset(const View& v) {
  const Autoresizing rules = v.autoresizing();
  return !rules.topMargin && !rules.height;  // centred, on the bottom edge, or from the top edge down stay
}

float topInsetShift(const std::vector<View>& views, float width, float inset) {
  if (!(inset > 0)) return 0;
  float needed = 0, room = std::numeric_limits<float>::infinity();
  for (const View& moving : views) {
    if (!followsTopInset(moving) || !isContent(moving, width)) continue;
    const Rect m = moving.frame();
    needed = std::max(needed, inset + kGap - m.minY());
    for (const View& staying : views) {
      if (followsTopInset(staying) || !isContent(staying, width)) continue;
      const Rect s = staying.frame();
      if (!sideBySide(m, s) || s.minY() < m.maxY() - 0.5f) continue;  // beside it, or above it
      const float gap = s.minY() - m.maxY();
      room = std::min(room, std::max(0.0f, gap - std::min(kGap, gap)));
    }
  }
  return std::max(needed, std::min(inset, room));
}

}  // namespace kit
