// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What of the screen is to be drawn again: the whole screen, or a few rectangles of it (points). A change
// adds the rectangle it shows in; one that a pending rectangle already holds adds nothing, one that holds
// pending ones takes their place, and two that overlap become one when that draws no more than both
// would. Past kMaxRects rectangles the damage is the whole screen: so many small parts cost more to draw
// one by one than the screen at once; one that holds the screen is the whole screen too. This is the one record of a change on its way to the pixels.
#include <cstddef>
#include <vector>

#include "platform/core/Geometry.h"

namespace kit {

class Damage {
 public:
  static constexpr std::size_t kMaxRects = 16;

  // Nothing to draw.
  Damage() = default;
  static Damage wholeScreen();
  // These rectangles as they are, merged with nothing: for a caller that has put them on whole pixels
  // itself (a merge could leave them). One that holds the screen makes it the whole screen.
  static Damage ofRects(const std::vector<Rect>& rects);

  // A rectangle of the screen changed (an empty one is nothing).
  void add(const Rect& area);
  void addWholeScreen();
  void add(const Damage& other);

  [[nodiscard]] bool isWholeScreen() const { return m_whole; }
  [[nodiscard]] bool empty() const { return !m_whole && m_rects.empty(); }
  // The rectangles, none of them holding another; empty for the whole screen.
  [[nodiscard]] const std::vector<Rect>& rects() const { return m_rects; }
  // Whether anything of `area` is to be drawn.
  [[nodiscard]] bool touches(const Rect& area) const;

  bool operator==(const Damage&) const = default;

 private:
  bool m_whole = false;
  std::vector<Rect> m_rects;
};

}  // namespace kit
