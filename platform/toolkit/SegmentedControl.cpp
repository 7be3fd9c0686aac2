// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/toolkit/SegmentedControl.h"

#include <algorithm>
#include <cmath>

namespace kit {

// Lets a touch choose one of several segments of equal width. The touch's x gives a segment, and
// userSelected stores it through setSelectedSegmentIndex, then reports a change only if the stored
// index differs from before. Code that calls setSelectedSegmentIndex directly redraws the control
// but sends no event.
SegmentedControl SegmentedControl::make(Rect frame, std::vector<std::string> titles) {
  auto s = makeView<SegmentedControl>(frame);
  s.n()->titles = std::move(titles);
  return s;
}

void SegmentedControl::setSelectedSegmentIndex(long index) {
  if (!m_node) return;
  // Any index outside the titles clears the selection: with 3 titles, 3 and -5 both become -1.
  if (index < kNoSegment || index >= numberOfSegments()) index = kNoSegment;
  if (n()->selected == index) return;
  n()->selected = index;
  setNeedsDisplay(*m_node);
}

void SegmentedControl::userSelected(long index) {
  if (!m_node) return;
  long before = n()->selected;
  setSelectedSegmentIndex(index);
  if (n()->selected != before) sendActionsForControlEvents(ControlEvent::ValueChanged);
}

Rect SegmentedControlNode::segmentRect(long index) const {
  const long n = static_cast<long>(titles.size());
  if (index < 0 || index >= n) return {};
  const float width = frame.size.width / float(n);
  return makeRect(float(index) * width, 0, width, frame.size.height);
}

long SegmentedControlNode::segmentAt(float x) const {
  const long n = static_cast<long>(titles.size());
  if (n <= 0) return -1;
  const float width = frame.size.width / float(n);
  // With 3 segments over 300 points, x = 250 gives 2; x = 320 gives 3, held to 2.
  return std::clamp(static_cast<long>(std::floor(x / width)), 0L, n - 1);
}

bool SegmentedControlNode::touchBegan(const Touch& touch) {
  const long index = segmentAt(touch.local.x);
  if (index < 0) return false;
  SegmentedControl control(std::static_pointer_cast<SegmentedControlNode>(shared_from_this()));
  control.setHighlighted(true);
  control.userSelected(index);
  return true;
}

}  // namespace kit
