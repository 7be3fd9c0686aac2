// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/toolkit/ActivityIndicator.h"

#include <algorithm>
#include <cmath>

namespace kit {

// Picks a spinner's brightest spoke from the clock and redraws the view when its state changes.
// Times below 0 count as 0; at 1.25 s, 12 steps a second give step 15, which wraps to spoke 3.
int ActivityIndicatorNode::leadingSpoke(double time) {
  return static_cast<int>(std::floor(std::max(0.0, time) * kStepsPerSecond)) % kSpokes;
}

ActivityIndicatorView ActivityIndicatorView::make(Rect frame) { return makeView<ActivityIndicatorView>(frame); }

void ActivityIndicatorView::startAnimating() {
  // Starting a spinner that already spins asks for no redraw.
  if (!m_node || n()->animating) return;
  n()->animating = true;
  setNeedsDisplay(*m_node);
}

void ActivityIndicatorView::stopAnimating() {
  if (!m_node || !n()->animating) return;
  n()->animating = false;
  setNeedsDisplay(*m_node);
}

void ActivityIndicatorView::setHidesWhenStopped(bool hides) {
  if (!m_node || n()->hidesWhenStopped == hides) return;
  n()->hidesWhenStopped = hides;
  setNeedsDisplay(*m_node);
}

}  // namespace kit
