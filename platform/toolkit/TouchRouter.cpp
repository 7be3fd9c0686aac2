// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/toolkit/TouchRouter.h"

#include <cmath>

#include "platform/core/Log.h"
#include "platform/toolkit/Control.h"
#include "platform/toolkit/PickerView.h"
#include "platform/toolkit/Platform.h"
#include "platform/toolkit/TextEditing.h"

namespace kit {

namespace {

float distance(Point a, Point b) { return std::hypot(a.x - b.x, a.y - b.y); }

}  // namespace

TouchRouter::TouchRouter(Platform& platform, View window, AlertButtonLocator alertButtonAt)
    : m_platform(platform), m_window(std::move(window)), m_alertButtonAt(std::move(alertButtonAt)) {}

const TopLayer& TouchRouter::topLayer() const { return m_platform.topLayer(); }

// Tests what the window finds at `p`, so a view nested in `view` counts, but an unrelated view
// found there does not.
bool TouchRouter::inside(const View& view, Point p) const {
  const View hit = m_window.hitTest(p);
  return hit && hit.isDescendantOf(view);
}

bool TouchRouter::onScreen(const View& view) const {
  return view.isDescendantOf(m_window) || view.isDescendantOf(topLayer().view());
}

// The window takes screen points as they are; another base gets them relative to its own top left
// corner.
View TouchRouter::hitIn(const View& base, Point p) const {
  if (base == m_window) return m_window.hitTest(p);
  const Rect f = base.frameInRoot();
  return base.hitTest({p.x - f.minX(), p.y - f.minY()});
}

// Only the centre is probed: a field covered just at its edge still counts as on top.
bool TouchRouter::onTop(const View& view) const {
  return view.isVisible() && view.isDescendantOf(m_window) && inside(view, view.frameInRoot().center());
}

// Needs m_view still set to fill `local` and `inside`. For a view at (100, 50), a finger at (130,
// 60) has the local point (30, 10).
Touch TouchRouter::touchAt(Point p, double time) const {
  Touch t;
  t.point = p;
  t.start = m_start;
  t.time = time;
  t.moved = m_moved;
  t.router = const_cast<TouchRouter*>(this);
  if (m_view) {
    const Rect f = m_view.frameInRoot();
    t.local = {p.x - f.minX(), p.y - f.minY()};
    t.inside = inside(m_view, p);
  }
  return t;
}

// Only one view is stepped at a time, so the one moving before is brought to its end first.
void TouchRouter::setMoving(const View& view) {
  if (m_moving && !(m_moving == view)) m_moving.node()->finishMotion();
  m_moving = view;
}

void TouchRouter::press(Point p, double time) {
  if (m_target != Target::None) cancel(time);  // a press without a release before it
  // Ignored still means a finger is down: until the release, scroll does nothing and the return
  // key does not answer an alert.
  m_target = Target::Ignored;
  m_start = m_last = p;
  m_moved = false;
  m_view = View();

  // The top layer takes every touch while it holds a view; the field being edited under it keeps the
  // keyboard.
  if (const View front = topLayer().front()) return pressView(front, p, time);
  // A finger anywhere but on the field being edited takes the keyboard away from it.
  pressView(m_window, p, time);
}

// Walks up from the view under the finger to the nearest one that handles touches, trying `base`
// last and going no higher.
void TouchRouter::pressView(const View& base, Point p, double time) {
  View target;
  for (View v = hitIn(base, p); v; v = v.superview()) {
    if (v.node()->handlesTouches()) {
      target = v;
      break;
    }
    if (v == base) break;
  }
  // Comes before the returns below, so a touch on empty space or on a disabled control also ends
  // editing. A touch in the top layer does not.
  if (base == m_window && m_focus && !(target == m_focus)) endEditing();
  if (!target) return;
  // A disabled control swallows the touch: the target stays Ignored and no view behind or above it
  // is tried.
  if (Control control = Control::from(target); control && !control.isEnabled()) return;
  if (target.node()->movesAfterRelease()) setMoving(target);
  // Set before touchBegan because touchAt works out the local point from it; cleared again if the
  // view declines.
  m_view = target;
  if (target.node()->touchBegan(touchAt(p, time))) m_target = Target::View;
  else m_view = View();
}

void TouchRouter::move(Point p, double time) {
  if (m_target == Target::None) return;
  m_last = p;
  // Once set, it stays set until the next press, even if the finger returns. Going 3 across and 4
  // down is 5 points, still a tap; 6 and 8 make 10, a drag.
  if (!m_moved && distance(p, m_start) > kTapSlop) m_moved = true;
  if (m_target == Target::View) m_view.node()->touchMoved(touchAt(p, time));
}

void TouchRouter::release(Point p, double time) {
  if (m_target == Target::None) return;
  // The release point is handled as a last move, so a jump straight to it still counts towards
  // kTapSlop.
  move(p, time);
  const Target target = m_target;
  const Touch touch = touchAt(p, time);
  const View view = m_view;
  // The touch is forgotten before touchEnded runs, so a handler that calls back into the router
  // finds no finger down. `touch` and `view` were taken while m_view was still set.
  m_target = Target::None;
  m_view = View();
  if (target != Target::View) return;
  view.node()->touchEnded(touch);
  // What the release set moving (a thumb sliding back, a list flicked on) is stepped from now on, whatever
  // the loop's turns during the touch made of it.
  if (view.node()->movesAfterRelease() && view.node()->nextChangeOnItsOwn(time) && !(m_moving == view)) setMoving(view);
}

void TouchRouter::cancel(double time) {
  const Target target = m_target;
  const View view = m_view;
  m_target = Target::None;
  m_view = View();
  if (target == Target::View) view.node()->touchCancelled(time);
}

void TouchRouter::scroll(Point p, float notches, double time) {
  if (notches == 0 || m_target != Target::None) return;
  const View front = topLayer().front();
  const View base = front ? front : m_window;
  for (View v = hitIn(base, p); v; v = v.superview()) {
    // The nearest view that uses the notches ends the walk; one that returns false passes them on
    // to its superview.
    if (v.node()->wheelScrolled(notches, time)) {
      if (v.node()->movesAfterRelease()) setMoving(v);
      return;
    }
    if (v == base) return;
  }
}

void TouchRouter::focus(const TextField& field) {
  if (!(field == m_focus)) {
    // The old field's did-end actions run before the new field begins editing.
    endEditing();
    m_focus = field;
  }
  m_focus.beginEditing();
}

void TouchRouter::endEditing() {
  TextField field = m_focus;
  // Cleared first, because the field's actions may call back into the router and must not find it
  // still focused.
  m_focus = TextField();
  field.endEditing();
}

// While the top layer holds a view, typing is dropped but the focus stays, so editing can go on
// once the layer is empty.
bool TouchRouter::keyboardTaken() const { return m_focus && !topLayer().holdsView(); }

void TouchRouter::typeText(std::string_view utf8) {
  if (!keyboardTaken()) return;
  // Committed text takes the place of what was being composed.
  m_focus.setPreedit({});
  m_focus.edit([&](TextEdit& e) { e.insert(utf8); });
}

void TouchRouter::backspace() {
  if (!keyboardTaken()) return;
  m_focus.edit([](TextEdit& e) { e.deleteBackward(); });
}

void TouchRouter::deleteForward() {
  if (!keyboardTaken()) return;
  m_focus.edit([](TextEdit& e) { e.deleteForward(); });
}

void TouchRouter::moveCaret(TextEdit::Move how, bool extend) {
  if (!keyboardTaken()) return;
  m_focus.edit([&](TextEdit& e) { e.move(how, extend); });
}

void TouchRouter::selectAll() {
  if (!keyboardTaken()) return;
  m_focus.edit([](TextEdit& e) { e.selectAll(); });
}

void TouchRouter::copy() {
  // Without a selection the clipboard keeps what it has.
  if (!keyboardTaken() || m_focus.selectedText().empty()) return;
  m_clipboard->setText(m_focus.selectedText());
}

void TouchRouter::cut() {
  if (!keyboardTaken() || m_focus.selectedText().empty()) return;
  std::string taken;
  m_focus.edit([&](TextEdit& e) { taken = e.cut(); });
  m_clipboard->setText(taken);
}

void TouchRouter::paste() {
  if (!keyboardTaken()) return;
  const std::string text = m_clipboard->text();
  if (text.empty()) return;
  m_focus.setPreedit({});
  bool cut = false;
  m_focus.edit([&](TextEdit& e) { cut = e.insert(text); });
  /* TRANSLATORS: %s is a number of characters. */
  if (cut) logNotice(Message("the pasted text was cut: a field holds at most %s characters", kMaxFieldCharacters));
}

void TouchRouter::setPreedit(std::string_view utf8) {
  if (!keyboardTaken()) return;
  m_focus.setPreedit(sanitizeTyped(utf8));
}

void TouchRouter::placeCaret(TextFieldNode& field, Point local, bool extend) {
  // Only the focused field is served: a drag that goes on after the focus has moved changes
  // nothing.
  if (!m_caretAt || m_focus.node().get() != &field) return;
  const std::size_t index = m_caretAt(field, local);
  m_focus.edit([&](TextEdit& e) { e.placeCaret(index, extend); });
}

void TouchRouter::returnKey() {
  if (const AlertLayer& shown = topLayer().alert()) {
    auto& alerts = m_platform.alerts();
    // Answers only an alert with a single button, where there is no choice to make, and only if
    // the alert on screen is still the front one, as the layer follows the queue only when show
    // runs. Otherwise the key is swallowed.
    if (m_target == Target::None && shown.alert().buttons().size() == 1 && !alerts.empty() && alerts.front() == shown.alert())
      alerts.answer(0);
    return;
  }
  if (m_focus && !topLayer().holdsView()) endEditing();
}

void TouchRouter::escapeKey() {
  // An alert takes the key without being answered. A sheet closes only with no finger down, and a
  // field under it keeps the keyboard.
  if (topLayer().alert()) return;
  if (const SheetLayer& sheet = topLayer().sheet()) {
    if (m_target == Target::None) sheet.close();
    return;
  }
  if (m_focus) endEditing();
}

void TouchRouter::tick(double time) {
  // A touch on a view the top layer now covers, or on one taken off the screen (an alert answered
  // elsewhere), is let go of.
  if (m_target == Target::View) {
    const View front = topLayer().front();
    // A view that is still on screen also loses its touch when something newer, such as an alert
    // over a sheet, has come in front.
    if (!onScreen(m_view) || (front && !m_view.isDescendantOf(front))) cancel(time);
  }

  if (m_moving) {
    // A copy, since step may lead to another view being set moving; m_moving is cleared below only
    // if it is still this view.
    View moving = m_moving;
    if (!moving.isVisible() || !onScreen(moving)) {
      m_moving = View();
      moving.node()->finishMotion();  // taken off the screen while moving: it stops where it was heading
    } else if (!moving.node()->step(time)) {
      if (m_moving == moving) m_moving = View();
    }
  }

  // A field that was hidden, removed or covered at its centre within the window gives up the
  // keyboard here.
  if (m_focus && !onTop(m_focus)) endEditing();
}

void TouchRouter::finishMotion() {
  if (View moving = m_moving) {
    // Cleared before the view finishes, so that anything it calls finds no motion left to finish.
    m_moving = View();
    moving.node()->finishMotion();
  }
}

bool TouchRouter::sheetMoving() const { return topLayer().sheet().moving(); }

}  // namespace kit
