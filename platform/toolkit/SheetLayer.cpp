// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/toolkit/SheetLayer.h"

#include "platform/toolkit/PickerSheet.h"
#include "platform/toolkit/SheetLayout.h"

namespace kit {

namespace {

// Passes touches, wheel notches and frame times to the list's Scroller and asks for a redraw when
// the list may have moved. A touch gets its part, Cancel or the list, as it lands, and the rest of
// that touch follows m_part. The range is taken afresh from the picker's content height before a
// finger, the wheel or scrollTo moves the list.
constexpr float kSheetNotch = 40;  // points of list a scroll-wheel notch moves
constexpr double kSheetNotchDuration = 0.12;

}  // namespace

SheetLayer SheetLayer::make(const std::shared_ptr<ViewControllerBase>& controller, Size size) {
  SheetLayer view = makeView<SheetLayer>(Rect{{0, 0}, size});
  view.setAutoresizing(Autoresizing::fill());
  view.n()->controller = controller;
  // A sheet is an opaque page: nothing under it shows.
  view.n()->backgroundColor = Color::white();
  // Needs the controller set above, since fitRange reaches the picker through it.
  view.n()->fitRange();
  return view;
}

void SheetLayer::scrollTo(float position) const {
  if (!n()) return;
  n()->fitRange();
  n()->list.jumpTo(position);
  setNeedsDisplay(*n());
}

std::shared_ptr<PickerSheet> SheetLayerNode::picker() const {
  return std::dynamic_pointer_cast<PickerSheet>(controller.lock());
}

void SheetLayerNode::fitRange() {
  if (auto p = picker()) list.setRange(0, sheet::maxScroll(p->contentHeight()));
}

void SheetLayerNode::close() {
  if (auto p = picker()) p->cancel();
  else if (auto c = controller.lock()) c->dismissModalViewControllerAnimated(true);
}

bool SheetLayerNode::touchBegan(const Touch& touch) {
  m_part = Part::None;
  if (sheet::cancelButtonRect().contains(touch.point)) {
    m_part = Part::Cancel;
  } else if (touch.point.y >= sheet::kListTop) {
    // Must come before grab: once the list is held, setRange no longer brings its position within
    // the range.
    fitRange();
    m_part = Part::List;
    list.grab(touch.point.y, touch.time);
  }
  return true;  // the sheet takes the whole screen: a touch on its bar goes nowhere else
}

void SheetLayerNode::touchMoved(const Touch& touch) {
  if (m_part != Part::List || !touch.moved) return;
  list.drag(touch.point.y, touch.time);
  setNeedsDisplay(*this);
}

void SheetLayerNode::touchEnded(const Touch& touch) {
  const Part part = m_part;
  m_part = Part::None;
  if (part == Part::Cancel) {
    // The finger must also lift on the button; sliding off it first leaves the sheet open.
    if (sheet::cancelButtonRect().contains(touch.point)) close();
  } else if (part == Part::List) {
    // The glide starts at touch.time, so release leaves position() where the finger left it, and
    // the tap below is matched against that.
    list.release(touch.time);
    if (!touch.moved)
      if (auto p = picker()) p->tapList(touch.point, list.position());
  }
}

void SheetLayerNode::touchCancelled(double time) {
  if (m_part == Part::List) list.release(time);
  m_part = Part::None;
}

bool SheetLayerNode::wheelScrolled(float notches, double time) {
  fitRange();
  // Counts from where the list is heading, so quick notches add up: two from rest at 0 aim at 80,
  // even if the first has moved it only 15 points so far.
  list.scrollTo(list.restingPosition() + notches * kSheetNotch, time, kSheetNotchDuration);
  setNeedsDisplay(*this);
  return true;
}

bool SheetLayerNode::step(double time) {
  if (!list.moving()) return false;
  // The call that reaches the end still redraws, though it returns false.
  list.step(time);
  setNeedsDisplay(*this);
  return list.moving();
}

void SheetLayerNode::finishMotion() {
  if (!list.moving()) return;
  list.jumpTo(list.restingPosition());
  setNeedsDisplay(*this);
}

std::optional<double> SheetLayerNode::nextChangeOnItsOwn(double now) const {
  if (list.moving()) return now;
  return std::nullopt;
}

}  // namespace kit
