// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <string>

#include "platform/toolkit/Control.h"
#include "platform/toolkit/TextEditing.h"

namespace kit {

struct TextFieldNode : ControlNode {
  [[nodiscard]] ViewKind kind() const override { return ViewKind::TextField; }
  [[nodiscard]] ControlEvent primaryEvent() const override { return ControlEvent::EditingDidEnd; }
  std::string text;
  std::string placeholder;
  bool editing = false;  // has the keyboard focus
  // The caret and the selection's other end, byte offsets into `text` on character boundaries. Text set
  // by code puts the caret at its end.
  std::size_t caret = 0;
  std::size_t anchor = 0;
  // What an input method is composing at the caret: shown, not yet part of `text`.
  std::string preedit;

  // The caret blinks: shown for the first half of each second while the field has the keyboard.
  static constexpr double kCaretBlinkPeriod = 1.0;
  static constexpr double kCaretChangesPerSecond = 2 / kCaretBlinkPeriod;
  [[nodiscard]] static bool caretShown(double time);
  // While it has the keyboard, its caret turns on and off.
  [[nodiscard]] std::optional<double> nextChangeOnItsOwn(double now) const override {
    if (!editing) return std::nullopt;
    return nextTick(now, kCaretChangesPerSecond);
  }

  // A tap (a release still inside) gives it the keyboard.
  bool touchBegan(const Touch& touch) override;
  void touchMoved(const Touch& touch) override;
  void touchEnded(const Touch& touch) override;

  [[nodiscard]] TextEdit edit() const { return {text, caret, anchor}; }
};

class TextField : public ControlOf<TextFieldNode, ViewKind::TextField> {
 public:
  using ViewOf::ViewOf;
  static TextField make(Rect frame);
  [[nodiscard]] std::string text() const { return m_node ? n()->text : std::string(); }
  void setText(std::string text);
  [[nodiscard]] std::string placeholder() const { return m_node ? n()->placeholder : std::string(); }
  void setPlaceholder(std::string text);
  [[nodiscard]] bool isEditing() const { return m_node && n()->editing; }
  void beginEditing();
  // Ends editing and sends the field's editing-did-end actions.
  void endEditing();

  // Editing at the caret (the touch router's keyboard calls these on the field being edited).
  [[nodiscard]] std::size_t caret() const { return m_node ? n()->caret : 0; }
  [[nodiscard]] std::size_t selectionStart() const { return m_node ? n()->edit().selectionStart() : 0; }
  [[nodiscard]] std::size_t selectionEnd() const { return m_node ? n()->edit().selectionEnd() : 0; }
  [[nodiscard]] std::string selectedText() const { return m_node ? n()->edit().selectedText() : std::string(); }
  [[nodiscard]] std::string preedit() const { return m_node ? n()->preedit : std::string(); }
  // Applies `change` to the field's text, caret and selection.
  template <typename F>
  void edit(F&& change) {
    if (!m_node) return;
    TextEdit e = n()->edit();
    std::forward<F>(change)(e);
    applyEdit(std::move(e));
  }
  void setPreedit(std::string text);

 private:
  void applyEdit(TextEdit e);
};

}  // namespace kit
