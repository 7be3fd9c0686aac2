/*
 * Holds the chosen segment and redraws when it changes; only the user's path reports the change.
 */
#include "SegmentedControl.h"

namespace kit {

SegmentedControl SegmentedControl::make(Rect frame, std::vector<std::string> titles) {
  auto s = makeView<SegmentedControl>(frame);
  s.n()->titles = std::move(titles);
  return s;
}

void SegmentedControl::setSelectedSegmentIndex(long index) {
  if (!m_node) return;
  // An index out of range clears the selection.
  if (index < kNoSegment || index >= numberOfSegments()) index = kNoSegment;
  if (n()->selected == index) return;
  n()->selected = index;
  setNeedsDisplay();
}

void SegmentedControl::userSelected(long index) {
  if (!m_node) return;
  long before = n()->selected;
  setSelectedSegmentIndex(index);
  // Compared after the range check, so choosing the selected segment again sends nothing.
  if (n()->selected != before) sendActionsForControlEvents(ControlEvent::ValueChanged);
}

}  // namespace kit
