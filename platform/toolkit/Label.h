// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <string>

#include "platform/toolkit/View.h"

namespace kit {

// A text label in two parts: the node holds the string, and the Label handle reads and writes it
// through ViewOf's get and set.
struct LabelNode : ViewNode {
  [[nodiscard]] ViewKind kind() const override { return ViewKind::Label; }
  std::string text;
};

class Label : public ViewOf<LabelNode, ViewKind::Label> {
 public:
  using ViewOf::ViewOf;
  static Label make(Rect frame);
  [[nodiscard]] std::string text() const { return get(&LabelNode::text); }
  void setText(std::string text) { set(&LabelNode::text, std::move(text)); }
};

}  // namespace kit
