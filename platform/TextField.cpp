/*
 * Keeps a text field's content and focus state, asking for a redraw only on a real change. A tap
 * released inside asks the router for focus; ending an edit sends EditingDidEnd, while setting
 * text sends nothing.
 */
#include "TextField.h"

#include <algorithm>
#include <cmath>

#include "TouchRouter.h"

namespace kit {

TextField TextField::make(Rect frame) { return makeView<TextField>(frame); }

void TextField::setText(std::string text) {
  if (!m_node || n()->text == text) return;
  n()->text = std::move(text);
  setNeedsDisplay();
}

void TextField::setPlaceholder(std::string text) {
  if (!m_node || n()->placeholder == text) return;
  n()->placeholder = std::move(text);
  setNeedsDisplay();
}

void TextField::beginEditing() {
  if (!m_node || n()->editing) return;
  n()->editing = true;
  setNeedsDisplay();
}

void TextField::endEditing() {
  if (!m_node || !n()->editing) return;
  // Cleared before the actions run, so a handler that ends editing again stops at the guard.
  n()->editing = false;
  setNeedsDisplay();
  sendActionsForControlEvents(ControlEvent::EditingDidEnd);
}

bool TextFieldNode::caretShown(double time) {
  // At 1.2 the remainder is 0.2, so the caret shows; at 0.75 it is hidden.
  return std::fmod(std::max(0.0, time), kCaretBlinkPeriod) < kCaretBlinkPeriod / 2;
}

bool TextFieldNode::touchBegan(const Touch&) { return true; }

void TextFieldNode::touchEnded(const Touch& touch) {
  if (touch.inside && touch.router)
    touch.router->focus(TextField(std::static_pointer_cast<TextFieldNode>(shared_from_this())));
}

}  // namespace kit
