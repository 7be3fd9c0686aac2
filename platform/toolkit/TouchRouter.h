// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The toolkit's touch router: one finger (press, move, release, cancel: a point in screen points and a
// time in seconds on the host's clock) and the keyboard, handed to what they land on. Both hosts feed it:
// the window turns device events into these calls, the headless host's `tap` is a press and a release at
// a view's centre. Main thread only.
//
// - The window's top layer (platform/toolkit/TopLayer.h), while it holds a view, takes every touch: its
//   front view (the alert, else a picker sheet) gets it, and nothing under it does.
// - Otherwise the first view at or above the one under the finger that handles touches gets it (see
//   ViewNode::touchBegan); a disabled control takes none. A touch anywhere but on the field being edited
//   ends its editing.
#include <functional>
#include <memory>
#include <string_view>

#include "platform/toolkit/AlertView.h"
#include "platform/toolkit/Clipboard.h"
#include "platform/toolkit/TextField.h"
#include "platform/toolkit/TopLayer.h"
#include "platform/toolkit/Touch.h"
#include "platform/toolkit/View.h"

namespace kit {

class Platform;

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

  // The keyboard, for the field being edited. Typing is ignored while the top layer holds a view.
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

  // Moves motions on to `time`, lets go of a touch the app has covered with a view of the top layer, and
  // ends editing of a field that is no longer on top. The window host calls it once a loop turn.
  void tick(double time);
  // Brings every motion to rest at once where it was heading (the headless host has no frames to show it).
  void finishMotion();
  // The picker sheet's list is moving: the host draws frames until it rests. (A view that moves says so
  // itself: ViewNode::nextChangeOnItsOwn.)
  [[nodiscard]] bool sheetMoving() const;
  [[nodiscard]] bool touching() const { return m_target != Target::None; }

  // The button of `alert` under `p` (screen points), or -1: the alert's view asks it of the drawing's measure.
  [[nodiscard]] long alertButtonAt(const AlertView& alert, Point p) const {
    return m_alertButtonAt ? m_alertButtonAt(alert, p) : -1;
  }

 private:
  enum class Target { None, Ignored, View };

  void pressView(const View& base, Point p, double time);
  [[nodiscard]] Touch touchAt(Point p, double time) const;
  [[nodiscard]] const TopLayer& topLayer() const;
  void endEditing();
  [[nodiscard]] bool keyboardTaken() const;
  [[nodiscard]] bool inside(const View& view, Point p) const;
  // In the window's tree or in the top layer's.
  [[nodiscard]] bool onScreen(const View& view) const;
  // The deepest view of `base`'s tree under `p` (screen points) that takes touches.
  [[nodiscard]] View hitIn(const View& base, Point p) const;
  [[nodiscard]] bool onTop(const View& view) const;
  void setMoving(const View& view);

  Platform& m_platform;
  View m_window;
  AlertButtonLocator m_alertButtonAt;

  // The finger down now.
  Target m_target = Target::None;
  Point m_start, m_last;
  bool m_moved = false;  // beyond the tap slop
  View m_view;  // the view that took the touch

  TextField m_focus;
  View m_moving;  // a view in a motion of its own (a wheel coasting, a sheet's list)
  LocalClipboard m_localClipboard;
  Clipboard* m_clipboard = &m_localClipboard;
  CaretLocator m_caretAt;
};

}  // namespace kit
