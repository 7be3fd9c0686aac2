// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/toolkit/Label.h"

namespace kit {

Label Label::make(Rect frame) { return makeView<Label>(frame); }

void Label::setText(std::string text) {
  if (!m_node || n()->text == text) return;
  n()->text = std::move(text);
  setNeedsDisplay(*m_node);
}

}  // namespace kit
