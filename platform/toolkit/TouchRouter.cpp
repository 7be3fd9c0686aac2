// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/toolkit/TouchRouter.h"

#include <cmath>

#include "platform/core/Log.h"
#include "platform/toolkit/Control.h"
#include "platform/toolkit/PickerSheet.h"
#include "platform/toolkit/PickerView.h"
#include "platform/toolkit/Platform.h"
#include "platform/toolkit/SheetLayout.h"
#include "platform/toolkit/TextEditing.h"

namespace kit {

namespace {

constexpr float kSheetNotch = 40;  // points of list a scroll-wheel notch moves
constexpr double kSheetNotchDuration = 0.12;

float distance(Point a, Point b) { return std::hypot(a.x - b.x, a.y - b.y); }

}  // namespace

TouchRouter::TouchRouter(Platform& platform, View window, AlertButtonLocator alertButtonAt)
    : m_platform(platform), m_window(std::move(window)), m_alertButtonAt(std::move(alertButtonAt)) {}

void TouchRouter::setAlertPressed(long index) {
  if (m_alertPressed == index) return;
  m_alertPressed = index;
  setNeedsDisplay();
}

bool TouchRouter::inside(const View& view, Point p) const {
  const View hit = m_window.hitTest(p);
  return hit && hit.isDescendantOf(view);
}

bool TouchRouter::onTop(const View& view) const {
  return view.isVisible() && view.isDescendantOf(m_window) && inside(view, view.frameInRoot().center());
}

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

std::shared_ptr<PickerSheet> TouchRouter::sheet() const {
  return std::dynamic_pointer_cast<PickerSheet>(m_platform.presentedController());
}

void TouchRouter::setMoving(const View& view) {
  if (m_moving && !(m_moving == view)) m_moving.node()->finishMotion();
  m_moving = view;
}

void TouchRouter::press(Point p, double time) {
  if (m_target != Target::None) cancel(time);  // a press without a release before it
  m_target = Target::Ignored;
  m_start = m_last = p;
  m_moved = false;
  m_view = View();
  m_alert = AlertView();
  m_alertButton = -1;

  auto& alerts = m_platform.alerts();
  if (!alerts.empty()) {
    m_alert = alerts.front();
    m_alertButton = m_alertButtonAt ? m_alertButtonAt(m_alert, p) : -1;
    if (m_alertButton >= 0) m_target = Target::AlertButton;
    setAlertPressed(m_alertButton);
    return;
  }
  if (m_platform.presentedController()) {
    syncSheet();
    if (sheet::cancelButtonRect().contains(p)) {
      m_target = Target::SheetCancel;
    } else if (p.y >= sheet::kListTop) {
      m_target = Target::SheetList;
      m_sheet.grab(p.y, time);
    }
    return;
  }
  pressView(p, time);
}

void TouchRouter::pressView(Point p, double time) {
  View target;
  for (View v = m_window.hitTest(p); v; v = v.superview()) {
    if (v.node()->handlesTouches()) {
      target = v;
      break;
    }
  }
  // A finger anywhere but on the field being edited takes the keyboard away from it.
  if (m_focus && !(target == m_focus)) endEditing();
  if (!target) return;
  if (Control control = Control::from(target); control && !control.isEnabled()) return;
  if (target.node()->movesAfterRelease()) setMoving(target);
  m_view = target;
  if (target.node()->touchBegan(touchAt(p, time))) m_target = Target::View;
  else m_view = View();
}

void TouchRouter::move(Point p, double time) {
  if (m_target == Target::None) return;
  m_last = p;
  if (!m_moved && distance(p, m_start) > kTapSlop) m_moved = true;
  switch (m_target) {
    case Target::AlertButton:
      setAlertPressed(m_alertButtonAt && m_alertButtonAt(m_alert, p) == m_alertButton ? m_alertButton : -1);
      break;
    case Target::SheetList:
      if (m_moved) {
        m_sheet.drag(p.y, time);
        setNeedsDisplay();
      }
      break;
    case Target::View:
      m_view.node()->touchMoved(touchAt(p, time));
      break;
    default:
      break;
  }
}

void TouchRouter::release(Point p, double time) {
  if (m_target == Target::None) return;
  move(p, time);
  const Target target = m_target;
  const Touch touch = touchAt(p, time);
  const View view = m_view;
  const AlertView alert = m_alert;
  const long alertButton = m_alertButton;
  m_target = Target::None;
  m_view = View();
  m_alert = AlertView();
  switch (target) {
    case Target::AlertButton: {
      setAlertPressed(-1);
      auto& alerts = m_platform.alerts();
      if (!alerts.empty() && alerts.front() == alert && m_alertButtonAt(alert, p) == alertButton) alerts.answer(alertButton);
      break;
    }
    case Target::SheetCancel:
      if (sheet::cancelButtonRect().contains(p)) closeSheet();
      break;
    case Target::SheetList:
      m_sheet.release(time);
      if (!touch.moved)
        if (auto s = sheet()) s->tapList(p, m_sheet.position());
      break;
    case Target::View:
      view.node()->touchEnded(touch);
      // What the release set moving (a thumb sliding back) is stepped from now on, whatever the loop's
      // turns during the touch made of it.
      if (view.node()->movesAfterRelease() && view.node()->nextChangeOnItsOwn(time) && !(m_moving == view)) setMoving(view);
      break;
    default:
      break;
  }
}

void TouchRouter::cancel(double time) {
  const Target target = m_target;
  const View view = m_view;
  m_target = Target::None;
  m_view = View();
  m_alert = AlertView();
  switch (target) {
    case Target::AlertButton: setAlertPressed(-1); break;
    case Target::SheetList: m_sheet.release(time); break;
    case Target::View: view.node()->touchCancelled(time); break;
    default: break;
  }
}

void TouchRouter::scroll(Point p, float notches, double time) {
  if (notches == 0 || m_target != Target::None || !m_platform.alerts().empty()) return;
  if (m_platform.presentedController()) {
    syncSheet();
    m_sheet.scrollTo(m_sheet.restingPosition() + notches * kSheetNotch, time, kSheetNotchDuration);
    setNeedsDisplay();
    return;
  }
  PickerView picker;
  for (View v = m_window.hitTest(p); v && !picker; v = v.superview()) picker = v.as<PickerView>();
  if (!picker) return;
  setMoving(picker);
  picker.userScrolled(notches, time);
}

void TouchRouter::syncSheet() {
  auto modal = m_platform.presentedController();
  if (modal == m_sheetOwner.lock() && modal) return;
  m_sheetOwner = modal;
  m_sheet = Scroller{};
  if (auto s = std::dynamic_pointer_cast<PickerSheet>(modal)) m_sheet.setRange(0, sheet::maxScroll(s->contentHeight()));
}

void TouchRouter::closeSheet() {
  if (auto s = sheet()) s->cancel();
  else if (m_platform.presentedController() && m_platform.rootViewController())
    m_platform.rootViewController()->dismissModalViewControllerAnimated(true);
}

void TouchRouter::focus(const TextField& field) {
  if (!(field == m_focus)) {
    endEditing();
    m_focus = field;
  }
  m_focus.beginEditing();
}

void TouchRouter::endEditing() {
  TextField field = m_focus;
  m_focus = TextField();
  field.endEditing();
}

bool TouchRouter::keyboardTaken() const {
  return m_focus && m_platform.alerts().empty() && !m_platform.presentedController();
}

void TouchRouter::typeText(std::string_view utf8) {
  if (!keyboardTaken()) return;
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
  if (cut) logNotice("the pasted text was cut: a field holds at most " + std::to_string(kMaxFieldCharacters) + " characters");
}

void TouchRouter::setPreedit(std::string_view utf8) {
  if (!keyboardTaken()) return;
  m_focus.setPreedit(sanitizeTyped(utf8));
}

void TouchRouter::placeCaret(TextFieldNode& field, Point local, bool extend) {
  if (!m_caretAt || m_focus.node().get() != &field) return;
  const std::size_t index = m_caretAt(field, local);
  m_focus.edit([&](TextEdit& e) { e.placeCaret(index, extend); });
}

void TouchRouter::returnKey() {
  auto& alerts = m_platform.alerts();
  if (!alerts.empty()) {
    if (m_target == Target::None && alerts.front().buttons().size() == 1) alerts.answer(0);
    return;
  }
  if (m_focus && !m_platform.presentedController()) endEditing();
}

void TouchRouter::escapeKey() {
  if (!m_platform.alerts().empty()) return;
  if (m_platform.presentedController()) {
    if (m_target == Target::None) closeSheet();
    return;
  }
  if (m_focus) endEditing();
}

void TouchRouter::tick(double time) {
  const bool covered = !m_platform.alerts().empty() || m_platform.presentedController();
  switch (m_target) {
    case Target::View:
      if (covered) cancel(time);  // the app put an alert or a sheet over the finger
      break;
    case Target::AlertButton:
      if (m_platform.alerts().empty() || !(m_platform.alerts().front() == m_alert)) cancel(time);
      break;
    case Target::SheetCancel: case Target::SheetList:
      if (!m_platform.presentedController() || m_platform.presentedController() != m_sheetOwner.lock()) cancel(time);
      break;
    default:
      break;
  }

  if (m_platform.presentedController()) syncSheet();
  else m_sheetOwner.reset();
  if (m_sheet.moving()) {
    m_sheet.step(time);
    setNeedsDisplay();
  }

  if (m_moving) {
    View moving = m_moving;
    if (!moving.isVisible() || !moving.isDescendantOf(m_window)) {
      m_moving = View();
      moving.node()->finishMotion();  // taken off the screen while moving: it stops where it was heading
    } else if (!moving.node()->step(time)) {
      if (m_moving == moving) m_moving = View();
    }
  }

  if (m_focus && !onTop(m_focus)) endEditing();
}

void TouchRouter::finishMotion() {
  if (m_sheet.moving()) m_sheet.jumpTo(m_sheet.restingPosition());
  if (View moving = m_moving) {
    m_moving = View();
    moving.node()->finishMotion();
  }
}

bool TouchRouter::sheetMoving() const { return m_sheet.moving(); }

}  // namespace kit
