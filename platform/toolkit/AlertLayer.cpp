// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/toolkit/AlertLayer.h"

#include "platform/toolkit/TouchRouter.h"

namespace kit {

AlertLayer AlertLayer::make(const AlertView& alert, AlertCenter& center, Size size) {
  AlertLayer view = makeView<AlertLayer>(Rect{{0, 0}, size});
  view.setAutoresizing(Autoresizing::fill());
  view.n()->alert = alert;
  view.n()->center = &center;
  return view;
}

void AlertLayerNode::setPressed(long index) {
  if (pressed == index) return;
  pressed = index;
  setNeedsDisplay(*this);
}

bool AlertLayerNode::touchBegan(const Touch& touch) {
  pressedFirst = touch.router ? touch.router->alertButtonAt(alert, touch.point) : -1;
  setPressed(pressedFirst);
  return true;  // a touch beside the buttons goes nowhere: the alert is in front of everything
}

void AlertLayerNode::touchMoved(const Touch& touch) {
  const bool onFirst = pressedFirst >= 0 && touch.router && touch.router->alertButtonAt(alert, touch.point) == pressedFirst;
  setPressed(onFirst ? pressedFirst : -1);
}

void AlertLayerNode::touchEnded(const Touch& touch) {
  setPressed(-1);
  const long button = pressedFirst;
  pressedFirst = -1;
  if (button < 0 || !center || !touch.router || touch.router->alertButtonAt(alert, touch.point) != button) return;
  // Answered once, and only while it is still the one in front.
  if (!center->empty() && center->front() == alert) center->answer(button);
}

void AlertLayerNode::touchCancelled(double time) {
  (void)time;
  pressedFirst = -1;
  setPressed(-1);
}

}  // namespace kit
