// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/toolkit/Button.h"

namespace kit {

Button Button::make(Rect frame) { return makeView<Button>(frame); }

void Button::setTitle(std::string title, ControlState state) {
  if (!m_node) return;
  auto [it, added] = n()->titles.try_emplace(state);
  if (!added && it->second == title) return;
  it->second = std::move(title);
  setNeedsDisplay(*m_node);
}

std::string Button::title(ControlState state) const {
  if (!m_node) return {};
  auto it = n()->titles.find(state);
  if (it == n()->titles.end()) it = n()->titles.find(ControlState::Normal);
  return it == n()->titles.end() ? std::string() : it->second;
}

void Button::setBackgroundImage(Image image, ControlState state) {
  if (!m_node) return;
  auto [it, added] = n()->backgroundImages.try_emplace(state);
  if (!added && it->second == image) return;
  it->second = std::move(image);
  setNeedsDisplay(*m_node);
}

Image Button::backgroundImage(ControlState state) const {
  if (!m_node) return {};
  auto it = n()->backgroundImages.find(state);
  return it == n()->backgroundImages.end() ? Image{} : it->second;
}

void Button::setImage(Image image) {
  if (!m_node || n()->image == image) return;
  n()->image = std::move(image);
  setNeedsDisplay(*m_node);
}

}  // namespace kit

namespace kit {

bool ButtonNode::touchBegan(const Touch&) {
  self().setHighlighted(true);
  return true;
}

void ButtonNode::touchMoved(const Touch& touch) { self().setHighlighted(touch.inside); }

void ButtonNode::touchEnded(const Touch& touch) {
  Control button = self();
  const bool fire = touch.inside && button.isEnabled();
  button.setHighlighted(false);
  if (fire) button.sendActionsForControlEvents(ControlEvent::TouchUpInside);
}

void ButtonNode::touchCancelled(double) { self().setHighlighted(false); }

}  // namespace kit
