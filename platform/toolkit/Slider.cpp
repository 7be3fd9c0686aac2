// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/toolkit/Slider.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace kit {

// Keeps a slider's value between its ends and turns a drag of the thumb into values. touchBegan
// stores valueAtTouch, and each move is worked out from that and the finger's whole way since
// landing, not from the last move. The setters send no events; userMoved and userReleased add the
// reports. When the release's action leaves a lower value, `returning` decides where thumbRect
// draws the thumb, while `value` is already the new one, until step or finishMotion clears it.
Slider Slider::make(Rect frame) { return makeView<Slider>(frame); }

void Slider::setValue(float value) {
  if (!m_node) return;
  // Clamping would let NaN through, as its comparisons with the ends are all false.
  if (std::isnan(value)) value = n()->minimumValue;
  // std::clamp needs its low end no higher than its high end; the inner max ensures that even if
  // the node's fields are crossed.
  value = std::clamp(value, n()->minimumValue, std::max(n()->minimumValue, n()->maximumValue));
  if (n()->value == value) return;
  n()->value = value;
  setNeedsDisplay(*m_node);
}

void Slider::setMinimumValue(float v) {
  if (!m_node || n()->minimumValue == v) return;
  n()->minimumValue = v;
  // The ends never cross here: on a 0 to 1 slider, a minimum of 3 makes the range 3 to 3, and the
  // setValue below then brings the value to 3.
  if (n()->maximumValue < v) n()->maximumValue = v;
  setNeedsDisplay(*m_node);
  setValue(n()->value);
}

void Slider::setMaximumValue(float v) {
  if (!m_node || n()->maximumValue == v) return;
  n()->maximumValue = v;
  if (n()->minimumValue > v) n()->minimumValue = v;
  setNeedsDisplay(*m_node);
  // Runs once both ends are settled: a value of 8 under a new maximum of 5 becomes 5, with no
  // event sent.
  setValue(n()->value);
}

void Slider::setContinuous(bool c) {
  if (m_node) n()->continuous = c;  // not drawn
}

namespace {

// Only the normal state's images are kept: the bar looks the same while a finger is on it.
void setImage(const ViewNode& node, Image& held, Image image, ControlState state) {
  if (state != ControlState::Normal || held == image) return;
  held = std::move(image);
  setNeedsDisplay(node);
}

}  // namespace

void Slider::setThumbImage(Image image, ControlState state) {
  if (m_node) setImage(*m_node, n()->thumbImage, std::move(image), state);
}
void Slider::setMinimumTrackImage(Image image, ControlState state) {
  if (m_node) setImage(*m_node, n()->minimumTrackImage, std::move(image), state);
}
void Slider::setMaximumTrackImage(Image image, ControlState state) {
  if (m_node) setImage(*m_node, n()->maximumTrackImage, std::move(image), state);
}

void Slider::userMoved(float value) {
  if (!m_node) return;
  float before = n()->value;
  setValue(value);
  // Compared after clamping, so dragging on past an end reports nothing more.
  if (n()->continuous && n()->value != before) sendActionsForControlEvents(ControlEvent::ValueChanged);
}

void Slider::userReleased(float value) {
  if (!m_node) return;
  setValue(value);
  // With continuous updates off the bar reports once, on release; on, the moves have reported already,
  // and the release reports the final value once more, as the platform does.
  sendActionsForControlEvents(ControlEvent::ValueChanged);
}

Rect SliderNode::thumbRect() const {
  const Size size = thumbImage ? thumbImage.size() : kDefaultThumbSize;
  const float range = maximumValue - minimumValue;
  const float shown = returning ? returning->shown : value;
  // A range of zero puts the thumb at the left instead of dividing by zero.
  const float at = range > 0 ? std::clamp((shown - minimumValue) / range, 0.0f, 1.0f) : 0.0f;
  return makeRect(std::round(at * (frame.size.width - size.width)), std::round((frame.size.height - size.height) / 2),
                  size.width, size.height);
}

bool SliderNode::touchBegan(const Touch& touch) {
  const auto grabs = [&](Rect thumb) { return touch.local.x >= thumb.minX() - kThumbReach && touch.local.x <= thumb.maxX() + kThumbReach; };
  // A thumb sliding back is caught where it is drawn or where it is going, and taken from where its value is.
  const bool whereDrawn = grabs(thumbRect());
  // With `returning` emptied, the next thumbRect gives the place of the value itself; a touch that
  // misses both places puts the motion back, and the slide goes on.
  const std::optional<Return> motion = std::exchange(returning, std::nullopt);
  if (!whereDrawn && !grabs(thumbRect())) {
    returning = motion;
    return false;
  }
  if (motion) setNeedsDisplay(*this);
  valueAtTouch = value;
  self().setHighlighted(true);
  return true;
}

void SliderNode::touchMoved(const Touch& touch) {
  // Zero when the thumb fills the bar, which would make the division below fail.
  const float span = travel();
  if (span > 0) Slider(std::static_pointer_cast<SliderNode>(shared_from_this()))
      .userMoved(valueAtTouch + (touch.point.x - touch.start.x) / span * (maximumValue - minimumValue));
}

void SliderNode::touchEnded(const Touch& touch) {
  Slider slider(std::static_pointer_cast<SliderNode>(shared_from_this()));
  slider.setHighlighted(false);
  // Read before the report, because the action may set another value while it runs.
  const float letGo = slider.value();
  slider.userReleased(letGo);
  // Only a drop slides back, as when the action resets the bar; a value the action raised is drawn
  // in its new place at once.
  if (value < letGo) {
    returning = Return{letGo, touch.time, letGo};
    setNeedsDisplay(*this);
  }
}

bool SliderNode::step(double time) {
  if (!returning) return false;
  const double k = (time - returning->start) / kReturnSeconds;
  if (k >= 1) {
    finishMotion();
    return false;
  }
  // Eased out: quick at first, settling at the start.
  const double eased = 1 - (1 - std::max(0.0, k)) * (1 - std::max(0.0, k));
  // Heads for the value as it is at this frame, so a change during the slide is followed. Halfway
  // through, k = 0.5 gives eased = 0.75, and a thumb let go at 1 with the value now 0 is drawn at
  // 0.25.
  const float shown = returning->from + float(eased) * (value - returning->from);
  if (shown != returning->shown) {
    returning->shown = shown;
    setNeedsDisplay(*this);
  }
  return true;
}

void SliderNode::finishMotion() {
  if (!returning) return;
  returning.reset();
  setNeedsDisplay(*this);
}

void SliderNode::touchCancelled(double) {
  Slider slider(std::static_pointer_cast<SliderNode>(shared_from_this()));
  // Goes through setValue, not userMoved, so that putting the value back sends no event.
  slider.setValue(valueAtTouch);
  slider.setHighlighted(false);
}

}  // namespace kit
