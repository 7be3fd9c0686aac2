// SPDX-License-Identifier: GPL-3.0-or-later
#include "AlertLayout.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "RenderCache.h"
#include "Renderer.h"

namespace render::sheet {

namespace {

// The height is rounded up to a whole point. The paddings, gaps and button height are whole too,
// so every y in the layout stays whole.
float textHeight(RenderCache& cache, const std::string& text, float size, bool bold, float width) {
  TextStyle style;
  style.size = size;
  style.bold = bold;
  style.alignment = kit::TextAlignment::Center;
  style.lines = 0;
  style.width = width;
  return std::ceil(cache.shaped(text, style).size().height);
}

}  // namespace

// Lays everything out from the box's own top left corner, with `y` running down to become the
// box's height, and only then moves it to the screen: centring needs the finished height.
AlertLayout alertLayout(const kit::AlertView& alert, RenderCache* cache) {
  // Declared outside the `if` so that a temporary cache lives until the last text is measured.
  std::unique_ptr<RenderCache> own;
  if (!cache) {
    own = std::make_unique<RenderCache>();
    cache = own.get();
  }
  AlertLayout l;
  const float inner = kAlertWidth - 2 * kAlertPadding;
  float y = kAlertPadding;
  const std::string title = alert.title(), message = alert.message();
  if (!title.empty()) {
    const float h = textHeight(*cache, title, kAlertTitleSize, true, inner);
    l.title = kit::makeRect(kAlertPadding, y, inner, h);
    y += h + 8;
  }
  if (!message.empty()) {
    const float h = textHeight(*cache, message, kAlertMessageSize, false, inner);
    l.message = kit::makeRect(kAlertPadding, y, inner, h);
    y += h + 8;
  }
  y += 8;
  const auto buttons = alert.buttons();
  const std::size_t n = buttons.size();
  // Sized first, because the stacked branch fills the entries out of index order.
  l.buttons.resize(n);
  if (n == 2) {
    // Side by side: the cancel button on the left.
    l.buttonsInRow = true;
    const float w = (inner - kAlertButtonGap) / 2;
    // With an inner width of 252, each button is 122 wide: the first spans 16 to 138, the second
    // 146 to 268.
    l.buttons[0] = kit::makeRect(kAlertPadding, y, w, kAlertButtonHeight);
    l.buttons[1] = kit::makeRect(kAlertPadding + w + kAlertButtonGap, y, w, kAlertButtonHeight);
    y += kAlertButtonHeight;
  } else if (n > 0) {
    // Stacked: the added buttons from the top, the cancel button last.
    const bool cancelFirst = alert.cancelButtonIndex() == 0;
    // Drawing order, top to bottom: three buttons with the cancel button at 0 give 1, 2, 0.
    std::vector<std::size_t> order;
    for (std::size_t i = cancelFirst ? 1 : 0; i < n; ++i) order.push_back(i);
    if (cancelFirst) order.push_back(0);
    for (std::size_t k = 0; k < order.size(); ++k) {
      if (k > 0) y += kAlertButtonGap;
      l.buttons[order[k]] = kit::makeRect(kAlertPadding, y, inner, kAlertButtonHeight);
      y += kAlertButtonHeight;
    }
  }
  y += kAlertPadding;
  // Centred on the screen, nudged up a little as the platform does; never above the top.
  const kit::Size screen = kit::screenBounds().size;
  const float boxX = std::round((screen.width - kAlertWidth) / 2);
  // A box 200 high on a screen 480 high starts at 140 - 10 = 130.
  const float boxY = std::max(4.0f, std::round((screen.height - y) / 2 - 10));
  l.box = kit::makeRect(boxX, boxY, kAlertWidth, y);
  auto shift = [&](kit::Rect& r) {
    // A missing title or message has zero width and stays an empty rectangle at the origin.
    if (r.size.width > 0) r.origin = {r.origin.x + boxX, r.origin.y + boxY};
  };
  shift(l.title);
  shift(l.message);
  for (auto& b : l.buttons) shift(b);
  return l;
}

// Takes a point in screen coordinates and returns the button's index, not its place in the stack;
// the gaps between buttons give -1.
long alertButtonAt(const AlertLayout& layout, kit::Point p) {
  for (std::size_t i = 0; i < layout.buttons.size(); ++i)
    if (layout.buttons[i].contains(p)) return static_cast<long>(i);
  return -1;
}

}  // namespace render::sheet
