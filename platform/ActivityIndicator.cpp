/*
 * Switches the animation and the hides-when-stopped setting kept in the view's node, asking for a
 * redraw only when a value really changes; on a view without a node the calls do nothing.
 */
#include "ActivityIndicator.h"

namespace kit {

ActivityIndicatorView ActivityIndicatorView::make(Rect frame) { return makeView<ActivityIndicatorView>(frame); }

void ActivityIndicatorView::startAnimating() {
  if (!m_node || n()->animating) return;
  n()->animating = true;
  setNeedsDisplay();
}

void ActivityIndicatorView::stopAnimating() {
  if (!m_node || !n()->animating) return;
  n()->animating = false;
  setNeedsDisplay();
}

void ActivityIndicatorView::setHidesWhenStopped(bool hides) {
  if (!m_node || n()->hidesWhenStopped == hides) return;
  n()->hidesWhenStopped = hides;
  setNeedsDisplay();
}

}  // namespace kit
