// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/toolkit/Damage.h"

#include <algorithm>

#include "platform/toolkit/Screen.h"

namespace kit {

namespace {

// Gathers changed rectangles into a short list, or gives the list up for the whole screen. Both
// forms of add lead to the merging in add(const Rect&), while ofRects skips it. Once m_whole is
// set, m_rects stays empty and further rectangles are ignored.
bool isEmpty(const Rect& r) { return !(r.size.width > 0) || !(r.size.height > 0); }

bool holds(const Rect& outer, const Rect& inner) {
  return outer.minX() <= inner.minX() && outer.minY() <= inner.minY() && outer.maxX() >= inner.maxX() &&
         outer.maxY() >= inner.maxY();
}

bool overlap(const Rect& a, const Rect& b) {
  // Strict comparisons: rectangles that only share an edge do not overlap.
  return a.minX() < b.maxX() && b.minX() < a.maxX() && a.minY() < b.maxY() && b.minY() < a.maxY();
}

Rect unite(const Rect& a, const Rect& b) {
  const float x0 = std::min(a.minX(), b.minX()), y0 = std::min(a.minY(), b.minY());
  return makeRect(x0, y0, std::max(a.maxX(), b.maxX()) - x0, std::max(a.maxY(), b.maxY()) - y0);
}

float area(const Rect& r) { return r.size.width * r.size.height; }

}  // namespace

Damage Damage::wholeScreen() {
  Damage d;
  d.m_whole = true;
  return d;
}

Damage Damage::ofRects(const std::vector<Rect>& rects) {
  Damage d;
  for (const Rect& r : rects) {
    if (isEmpty(r)) continue;
    if (holds(r, screenBounds())) return wholeScreen();
    d.m_rects.push_back(r);
  }
  return d;
}

void Damage::addWholeScreen() {
  m_whole = true;
  m_rects.clear();
}

void Damage::add(const Rect& area) {
  if (m_whole || isEmpty(area)) return;
  if (holds(area, screenBounds())) return addWholeScreen();
  Rect adding = area;
  // Each merge may make the new rectangle hold or overlap others: go round until nothing more joins it.
  for (bool joined = true; joined;) {
    joined = false;
    for (auto it = m_rects.begin(); it != m_rects.end(); ++it) {
      // Nothing is lost by returning after a merge: the rectangle found here also holds those
      // already merged into `adding`.
      if (holds(*it, adding)) return;
      const Rect both = unite(*it, adding);
      // Two 10 x 10 squares shifted by 5 across unite to 150, no more than 200, and merge; shifted
      // by 5 both ways they unite to 225 and stay apart.
      if (holds(adding, *it) || (overlap(*it, adding) && kit::area(both) <= kit::area(*it) + kit::area(adding))) {
        adding = both;
        m_rects.erase(it);
        joined = true;
        // The erase ended the iterator's validity, so the scan starts again.
        break;
      }
    }
  }
  m_rects.push_back(adding);
  if (m_rects.size() > kMaxRects || holds(adding, screenBounds())) addWholeScreen();
}

void Damage::add(const Damage& other) {
  if (other.m_whole) return addWholeScreen();
  for (const Rect& r : other.m_rects) add(r);
}

bool Damage::touches(const Rect& r) const {
  return m_whole || std::any_of(m_rects.begin(), m_rects.end(), [&](const Rect& c) { return overlap(r, c); });
}

}  // namespace kit
