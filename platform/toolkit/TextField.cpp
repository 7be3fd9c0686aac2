// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/toolkit/TextField.h"

#include <algorithm>
#include <cmath>

#include "platform/toolkit/TouchRouter.h"

namespace kit {

TextField TextField::make(Rect frame) { return makeView<TextField>(frame); }

void TextField::setText(std::string text) {
  // Setting the same text again leaves the caret and the selection where they are.
  if (!m_node || n()->text == text) return;
  n()->text = std::move(text);
  // The old offsets may lie past the end of the new text or inside one of its characters.
  n()->caret = n()->anchor = n()->text.size();
  setNeedsDisplay(*m_node);
}

// Called from edit(), which has already returned when there is no node. Caret and anchor are
// compared as well as the text, because moving either one alone needs a redraw.
void TextField::applyEdit(TextEdit e) {
  TextFieldNode& f = *n();
  if (f.text == e.text && f.caret == e.caret && f.anchor == e.anchor) return;
  f.text = std::move(e.text);
  f.caret = e.caret;
  f.anchor = e.anchor;
  setNeedsDisplay(*m_node);
}

void TextField::setPreedit(std::string text) {
  if (!m_node || n()->preedit == text) return;
  n()->preedit = std::move(text);
  setNeedsDisplay(*m_node);
}

void TextField::setPlaceholder(std::string text) {
  if (!m_node || n()->placeholder == text) return;
  n()->placeholder = std::move(text);
  setNeedsDisplay(*m_node);
}

void TextField::beginEditing() {
  if (!m_node || n()->editing) return;
  n()->editing = true;
  n()->caret = n()->anchor = n()->text.size();  // typing goes on from the end of the text
  setNeedsDisplay(*m_node);
}

void TextField::endEditing() {
  if (!m_node || !n()->editing) return;
  n()->editing = false;
  // Text still being composed is dropped, not added to `text`.
  n()->preedit.clear();
  n()->anchor = n()->caret;
  setNeedsDisplay(*m_node);
  // Sent last, so an action sees the field no longer editing, and calling endEditing from it
  // returns at once.
  sendActionsForControlEvents(ControlEvent::EditingDidEnd);
}

bool TextFieldNode::caretShown(double time) {
  // With a period of 1 second, 2.3 leaves 0.3 and shows the caret, while 2.7 leaves 0.7 and hides
  // it. Negative times count as 0.
  return std::fmod(std::max(0.0, time), kCaretBlinkPeriod) < kCaretBlinkPeriod / 2;
}

bool TextFieldNode::touchBegan(const Touch& touch) {
  // In the field being edited the finger places the caret; a drag from there selects.
  if (editing && touch.router) touch.router->placeCaret(*this, touch.local, false);
  return true;
}

void TextFieldNode::touchMoved(const Touch& touch) {
  if (editing && touch.router) touch.router->placeCaret(*this, touch.local, true);
}

void TextFieldNode::touchEnded(const Touch& touch) {
  // On a field already being edited this changes nothing, since beginEditing returns early, so a
  // selection just dragged survives the release.
  if (touch.inside && touch.router)
    touch.router->focus(TextField(std::static_pointer_cast<TextFieldNode>(shared_from_this())));
}

}  // namespace kit
