// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The toolkit's touch router: one finger (press, move, release, cancel: a point in screen points and a
// time in seconds on the host's clock) and the keyboard, handed to what they land on. Both hosts feed it:
// the window turns device events into these calls, the headless host's `tap` is a press and a release at
// a view's centre. Main thread only.
//
// - The front alert takes every touch: a release on the button it was pressed on answers it.
// - A picker sheet takes the screen: its Cancel, a tap on its list, and scrolling the list.
// - Otherwise the first view at or above the one under the finger that handles touches gets it (see
//   ViewNode::touchBegan); a disabled control takes none. A touch anywhere but on the field being edited
//   ends its editing.
#include <functional>
#include <memory>
#include <string_view>

#include "platform/toolkit/AlertView.h"
#include "platform/toolkit/Clipboard.h"
#include "platform/toolkit/Scroller.h"
#include "platform/toolkit/TextField.h"
#include "platform/toolkit/Touch.h"
#include "platform/toolkit/View.h"

namespace kit {

class Platform;
class PickerSheet;
class ViewControllerBase;

// The button of `alert` under `p`, or -1. Where an alert's buttons lie depends on how its text is set,
// which only the drawing knows: the host passes the drawing's own measure.
using AlertButtonLocator = std::function<long(const AlertView& alert, Point p)>;
// The caret position (byte offset into the field's text) nearest `local`, a point in the field's own
// coordinates. Like the alert's buttons, only the drawing knows where the characters lie.
using CaretLocator = std::function<std::size_t(const TextFieldNode& field, Point local)>;

class TouchRouter {
 public:
  // `window` is the window's view (the root view's superview).
  TouchRouter(Platform& platform, View window, AlertButtonLocator alertButtonAt);

  void press(Point p, double time);
  void move(Point p, double time);
  void release(Point p, double time);
  // The touch is taken away (the window lost focus): nothing fires, a wheel settles where it is.
  void cancel(double time);
  // The scroll wheel over `p`: `notches` towards the user (positive) move a list or wheel on to later rows.
  void scroll(Point p, float notches, double time);

  // The keyboard, for the field being edited. Typing is ignored while an alert or a picker sheet is up.
  void typeText(std::string_view utf8);
  void backspace();
  // Delete: the selection, or the character after the caret.
  void deleteForward();
  // Left, Right, Home, End; with Shift held (`extend`) they select.
  void moveCaret(TextEdit::Move how, bool extend);
  void selectAll();
  void copy();
  void cut();
  void paste();
  // An input method's composition, shown at the caret until typeText commits it (empty: none).
  void setPreedit(std::string_view utf8);
  // A finger or the mouse in the field being edited places the caret there, or selects up to it.
  void placeCaret(TextFieldNode& field, Point local, bool extend);
  // The host's clipboard and its measure of where characters lie; the router keeps neither's owner.
  void setClipboard(Clipboard* clipboard) { m_clipboard = clipboard ? clipboard : &m_localClipboard; }
  void setCaretLocator(CaretLocator locator) { m_caretAt = std::move(locator); }
  // Return ends editing; with a one-button alert up it taps that button.
  void returnKey();
  // Escape closes a picker sheet as its Cancel does, or ends editing.
  void escapeKey();

  // Gives `field` the keyboard, ending the editing of any other.
  void focus(const TextField& field);
  [[nodiscard]] TextField editingField() const { return m_focus; }

  // Moves motions on to `time`, lets go of a touch the app has covered with an alert or sheet, and ends
  // editing of a field that is no longer on top. The window host calls it once a loop turn.
  void tick(double time);
  // Brings every motion to rest at once where it was heading (the headless host has no frames to show it).
  void finishMotion();
  // The picker sheet's list is moving: the host draws frames until it rests. (A view that moves says so
  // itself: ViewNode::nextChangeOnItsOwn.)
  [[nodiscard]] bool sheetMoving() const;
  [[nodiscard]] bool touching() const { return m_target != Target::None; }

  // What the drawing shows of the hands: the alert button under the finger and the sheet's scroll.
  [[nodiscard]] long pressedAlertButton() const { return m_alertPressed; }
  [[nodiscard]] float sheetScroll() const { return m_sheet.position(); }

 private:
  enum class Target { None, Ignored, AlertButton, SheetCancel, SheetList, View };

  void pressView(Point p, double time);
  [[nodiscard]] Touch touchAt(Point p, double time) const;
  [[nodiscard]] std::shared_ptr<PickerSheet> sheet() const;
  void syncSheet();
  void closeSheet();
  void endEditing();
  [[nodiscard]] bool keyboardTaken() const;
  [[nodiscard]] bool inside(const View& view, Point p) const;
  [[nodiscard]] bool onTop(const View& view) const;
  void setAlertPressed(long index);
  void setMoving(const View& view);

  Platform& m_platform;
  View m_window;
  AlertButtonLocator m_alertButtonAt;

  // The finger down now.
  Target m_target = Target::None;
  Point m_start, m_last;
  bool m_moved = false;  // beyond the tap slop
  AlertView m_alert;
  long m_alertButton = -1;
  View m_view;  // the view that took the touch

  long m_alertPressed = -1;
  TextField m_focus;
  View m_moving;  // a view in a motion of its own (a wheel coasting)
  std::weak_ptr<ViewControllerBase> m_sheetOwner;
  Scroller m_sheet;
  LocalClipboard m_localClipboard;
  Clipboard* m_clipboard = &m_localClipboard;
  CaretLocator m_caretAt;
};

}  // namespace kit
