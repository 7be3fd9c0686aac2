// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/toolkit/Control.h"

namespace kit {

// Keeps a control's state and its wired actions in a ControlNode that Control handles share. Touch
// handling goes through self() to the same setters and sendActionsForControlEvents that callers
// use. On an empty handle the setters do nothing and the queries give false, an empty list or
// TouchUpInside.
void ControlNode::touchEnded(const Touch&) { self().setHighlighted(false); }

void ControlNode::touchCancelled(double) { self().setHighlighted(false); }

Control Control::from(const View& view) { return Control(std::dynamic_pointer_cast<ControlNode>(view.node())); }

void Control::addTarget(ControlEvent event, std::string name, Action action) {
  if (!m_node) return;
  cn()->targets.push_back({event, std::move(name), std::move(action)});
}

void Control::sendActionsForControlEvents(ControlEvent event) {
  if (!m_node) return;
  Control self = *this;  // the control lives on through its own actions
  // A copy, because an action may add targets and so move the vector being walked; one added
  // during delivery waits for the next event.
  auto targets = cn()->targets;
  for (auto& t : targets)
    if (t.event == event && t.action) t.action(&self);
}

std::vector<std::string> Control::actionNames(ControlEvent event) const {
  std::vector<std::string> out;
  if (m_node)
    for (const auto& t : cn()->targets)
      if (t.event == event) out.push_back(t.name);
  return out;
}

bool Control::hasAction(const std::string& name) const {
  if (!m_node) return false;
  for (const auto& t : cn()->targets)
    if (t.name == name) return true;
  return false;
}

ControlEvent Control::primaryEvent() const { return m_node ? cn()->primaryEvent() : ControlEvent::TouchUpInside; }

void Control::setEnabled(bool enabled) {
  // An unchanged value returns early, so repeated calls cost no redraw.
  if (!m_node || cn()->enabled == enabled) return;
  cn()->enabled = enabled;
  setNeedsDisplay(*m_node);
}

bool Control::isEnabled() const { return m_node && cn()->enabled; }

void Control::setHighlighted(bool highlighted) {
  if (!m_node || cn()->highlighted == highlighted) return;
  cn()->highlighted = highlighted;
  setNeedsDisplay(*m_node);
}

bool Control::isHighlighted() const { return m_node && cn()->highlighted; }

}  // namespace kit
