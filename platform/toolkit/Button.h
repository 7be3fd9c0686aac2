// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <map>
#include <string>

#include "platform/toolkit/Control.h"
#include "platform/media/Image.h"

namespace kit {

// Keeps a button's titles and backgrounds by state and turns a touch into its action. ButtonNode
// holds the data and handles the touches, while Button is the handle through which callers read
// and change that node; copies of a handle share one node.
struct ButtonNode : ControlNode {
  [[nodiscard]] ViewKind kind() const override { return ViewKind::Button; }
  std::map<ControlState, std::string> titles;
  std::map<ControlState, Image> backgroundImages;
  Image image;  // the icon drawn over the background

  // Highlighted while the finger is on it; fires on a release inside.
  bool touchBegan(const Touch& touch) override;
  // Sliding off the button drops the highlight and sliding back restores it, so it follows
  // touch.inside.
  void touchMoved(const Touch& touch) override;
  void touchEnded(const Touch& touch) override;
};

class Button : public ControlOf<ButtonNode, ViewKind::Button> {
 public:
  using ViewOf::ViewOf;
  static Button make(Rect frame);
  void setTitle(std::string title, ControlState state = ControlState::Normal);
  [[nodiscard]] std::string title(ControlState state = ControlState::Normal) const;
  void setBackgroundImage(Image image, ControlState state = ControlState::Normal);
  [[nodiscard]] Image backgroundImage(ControlState state = ControlState::Normal) const;
  void setImage(Image image) { set(&ButtonNode::image, std::move(image)); }
  [[nodiscard]] Image image() const { return get(&ButtonNode::image); }
};

}  // namespace kit
