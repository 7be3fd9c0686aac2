// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/toolkit/Button.h"

namespace kit {

namespace {

// Sets what a button shows in `state` (its title, its background); draws it again when that changed.
template <class T>
void setForState(const ButtonNode& node, std::map<ControlState, T>& values, ControlState state, T value) {
  // A state set for the first time is stored and drawn even when its value equals the default: an
  // empty title for Highlighted still makes an entry, and title() then returns it instead of
  // falling back to Normal.
  auto [it, added] = values.try_emplace(state);
  if (!added && it->second == value) return;
  it->second = std::move(value);
  setNeedsDisplay(node);
}

}  // namespace

Button Button::make(Rect frame) { return makeView<Button>(frame); }

void Button::setTitle(std::string title, ControlState state) {
  if (m_node) setForState(*n(), n()->titles, state, std::move(title));
}

std::string Button::title(ControlState state) const {
  if (!m_node) return {};
  auto it = n()->titles.find(state);
  // A state without a title of its own shows the Normal one; backgroundImage() has no such
  // fallback and gives an empty image.
  if (it == n()->titles.end()) it = n()->titles.find(ControlState::Normal);
  return it == n()->titles.end() ? std::string() : it->second;
}

void Button::setBackgroundImage(Image image, ControlState state) {
  if (m_node) setForState(*n(), n()->backgroundImages, state, std::move(image));
}

Image Button::backgroundImage(ControlState state) const {
  if (!m_node) return {};
  auto it = n()->backgroundImages.find(state);
  return it == n()->backgroundImages.end() ? Image{} : it->second;
}

}  // namespace kit

namespace kit {

bool ButtonNode::touchBegan(const Touch&) {
  self().setHighlighted(true);
  return true;
}

void ButtonNode::touchMoved(const Touch& touch) { self().setHighlighted(touch.inside); }

void ButtonNode::touchEnded(const Touch& touch) {
  // This handle shares ownership of the node, so the button outlives an action that removes it.
  Control button = self();
  // Decided before the actions run; a button disabled while the finger was down does not fire.
  const bool fire = touch.inside && button.isEnabled();
  button.setHighlighted(false);
  if (fire) button.sendActionsForControlEvents(ControlEvent::TouchUpInside);
}

}  // namespace kit
