#include "TextField.h"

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
  n()->editing = false;
  setNeedsDisplay();
  sendActionsForControlEvents(ControlEvent::EditingDidEnd);
}

}  // namespace kit
