// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Controls send actions for control events: a button on a touch that ends inside it, a slider or a
// segmented control when its value changes through the user, a text field when editing ends.
#include <functional>
#include <string>
#include <vector>

#include "platform/toolkit/View.h"

namespace kit {

enum class ControlEvent { TouchUpInside, ValueChanged, EditingDidEnd };
enum class ControlState { Normal = 0, Highlighted = 1, Disabled = 2, Selected = 4 };

class Control;
using Action = std::function<void(Control* sender)>;

struct ControlNode : ViewNode {
  // The event that this kind of control sends its actions on.
  [[nodiscard]] virtual ControlEvent primaryEvent() const { return ControlEvent::TouchUpInside; }
  // A control takes the touches that land on it (a disabled one takes none: the router asks first).
  [[nodiscard]] bool handlesTouches() const override { return true; }
  // A handle to this control, for its own touch handling.
  [[nodiscard]] Control self();
  // However a touch ends, the control is no longer highlighted.
  void touchEnded(const Touch& touch) override;
  void touchCancelled(double time) override;

  bool enabled = true;
  bool highlighted = false;  // a finger is down on it
  struct Target {
    ControlEvent event;
    std::string name;  // the operation's name, as the interface file wires it
    Action action;
  };
  std::vector<Target> targets;
};

class Control : public View {
 public:
  Control() = default;
  explicit Control(std::shared_ptr<ControlNode> node) : View(std::move(node)) {}
  // Any control kind; empty for a view that is not a control.
  static Control from(const View& view);

  void addTarget(ControlEvent event, std::string name, Action action);
  // Delivers the event to every action wired to it, in the order they were added.
  void sendActionsForControlEvents(ControlEvent event);
  [[nodiscard]] std::vector<std::string> actionNames(ControlEvent event) const;
  [[nodiscard]] bool hasAction(const std::string& name) const;
  [[nodiscard]] ControlEvent primaryEvent() const;

  void setEnabled(bool enabled);
  [[nodiscard]] bool isEnabled() const;
  void setHighlighted(bool highlighted);
  [[nodiscard]] bool isHighlighted() const;

 private:
  [[nodiscard]] ControlNode* cn() const { return static_cast<ControlNode*>(m_node.get()); }
};

inline Control ControlNode::self() { return Control(std::static_pointer_cast<ControlNode>(shared_from_this())); }

// Typed control handles: `ViewOf` on a `Control`.
template <class NodeT, ViewKind K>
using ControlOf = ViewOf<NodeT, K, Control>;

}  // namespace kit
