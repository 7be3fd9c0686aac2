#pragma once
#include <string>

#include "Control.h"

namespace kit {

struct TextFieldNode : ControlNode {
  [[nodiscard]] ViewKind kind() const override { return ViewKind::TextField; }
  [[nodiscard]] ControlEvent primaryEvent() const override { return ControlEvent::EditingDidEnd; }
  std::string text;
  std::string placeholder;
  bool editing = false;  // has the keyboard focus

  // The caret blinks: shown for the first half of each second while the field has the keyboard.
  static constexpr double kCaretBlinkPeriod = 1.0;
  static constexpr double kCaretChangesPerSecond = 2 / kCaretBlinkPeriod;
  [[nodiscard]] static bool caretShown(double time);

  // A tap (a release still inside) gives it the keyboard.
  bool touchBegan(const Touch& touch) override;
  void touchEnded(const Touch& touch) override;
};

class TextField : public ControlOf<TextFieldNode, ViewKind::TextField> {
 public:
  using ControlOf::ControlOf;
  static TextField make(Rect frame);
  [[nodiscard]] std::string text() const { return m_node ? n()->text : std::string(); }
  void setText(std::string text);
  [[nodiscard]] std::string placeholder() const { return m_node ? n()->placeholder : std::string(); }
  void setPlaceholder(std::string text);
  [[nodiscard]] bool isEditing() const { return m_node && n()->editing; }
  void beginEditing();
  // Ends editing and sends the field's editing-did-end actions.
  void endEditing();
};

}  // namespace kit
