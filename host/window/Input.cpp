#include "host/window/Input.h"

#include <algorithm>
#include <cmath>

#include "host/window/TextEditing.h"
#include "platform/ImagePicker.h"
#include "platform/PeoplePicker.h"
#include "platform/SegmentedControl.h"
#include "render/SheetLayout.h"

namespace window {

namespace sheet = render::sheet;

namespace {

constexpr double kRowTapDuration = 0.25;    // a tapped row turns into the band
constexpr double kWheelNotchDuration = 0.18;
constexpr float kSheetNotch = 40;           // points of list a scroll-wheel notch moves
constexpr double kSheetNotchDuration = 0.12;
constexpr float kThumbReach = 12;           // points around a slider's thumb that still grab it

float distance(kit::Point a, kit::Point b) { return std::hypot(a.x - b.x, a.y - b.y); }

kit::Point local(const kit::View& view, kit::Point p) {
  const kit::Rect f = view.frameInRoot();
  return {p.x - f.minX(), p.y - f.minY()};
}

// A slider's thumb in its own coordinates, as the drawing places it.
kit::Rect thumbRect(const kit::Slider& s) {
  const kit::Size size = s.thumbImage() ? s.thumbImage().size() : kit::Size{23, 23};
  const kit::Rect f = s.frame();
  const float range = s.maximumValue() - s.minimumValue();
  const float at = range > 0 ? std::clamp((s.value() - s.minimumValue()) / range, 0.0f, 1.0f) : 0.0f;
  return kit::makeRect(std::round(at * (f.size.width - size.width)), std::round((f.size.height - size.height) / 2),
                       size.width, size.height);
}

// The wheels of a picker as the drawing lays them out: a picker with a background colour of its own is
// drawn flat, its wheels side by side across the whole frame; one without is drawn as a metal body with the
// wheels inset 6 points apart.
struct WheelLayout {
  float left = 0, width = 0, gap = 0;
  float radius = 1;      // of the cylinder the rows lie on
  float bandCentre = 0;  // the selection band's middle, in the picker's coordinates
};

WheelLayout wheelLayout(const kit::View& picker, long components) {
  WheelLayout l;
  const kit::Rect frame = picker.frame();
  const float w = frame.size.width, h = frame.size.height;
  components = std::max(1L, components);
  float wheelHeight = h;
  if (picker.backgroundColor()) {
    l.width = w / float(components);
  } else {
    const float insetX = std::min(12.0f, w * 0.04f), insetY = std::min(10.0f, h * 0.05f);
    l.left = insetX;
    l.gap = 6;
    l.width = (w - 2 * insetX - l.gap * float(components - 1)) / float(components);
    wheelHeight = h - 2 * insetY;
  }
  l.radius = std::max(1.0f, wheelHeight / 2);
  l.bandCentre = sheet::pickerSelectionBand(frame).center().y;
  return l;
}

long rowsOf(kit::PickerView& picker, long component) { return std::max(0L, picker.numberOfRowsInComponent(component)); }

}  // namespace

Input::Input(kit::Platform& platform, kit::View window, render::RenderCache* cache)
    : m_platform(platform), m_window(std::move(window)), m_cache(cache) {}

long Input::alertButtonAt(const kit::AlertView& alert, kit::Point p) const {
  return sheet::alertButtonAt(sheet::alertLayout(alert, m_cache), p);
}

void Input::setAlertPressed(long index) {
  if (m_alertPressed == index) return;
  m_alertPressed = index;
  kit::setNeedsDisplay();
}

bool Input::inside(const kit::View& view, kit::Point p) const {
  const kit::View hit = m_window.hitTest(p);
  return hit && hit.isDescendantOf(view);
}

bool Input::onTop(const kit::View& view) const {
  return view.isVisible() && view.isDescendantOf(m_window) && inside(view, view.frameInRoot().center());
}

void Input::press(kit::Point p, double now) {
  if (m_touch.target != Target::None) cancelTouch(now);  // a press without a release before it
  m_touch = Touch{};
  m_touch.start = m_touch.last = p;
  m_touch.target = Target::Ignored;

  auto& alerts = m_platform.alerts();
  if (!alerts.empty()) {
    m_touch.alert = alerts.front();
    m_touch.alertButton = alertButtonAt(m_touch.alert, p);
    if (m_touch.alertButton >= 0) m_touch.target = Target::AlertButton;
    setAlertPressed(m_touch.alertButton);
    return;
  }
  if (m_platform.presentedController()) {
    syncSheet();
    if (sheet::cancelButtonRect().contains(p)) {
      m_touch.target = Target::SheetCancel;
    } else if (p.y >= sheet::kListTop) {
      m_touch.target = Target::SheetList;
      m_sheet.grab(p.y, now);
    }
    return;
  }
  pressView(p, now);
}

void Input::pressView(kit::Point p, double now) {
  kit::View target;
  for (kit::View v = m_window.hitTest(p); v; v = v.superview()) {
    if (kit::Control::from(v) || v.kind() == kit::ViewKind::PickerView) {
      target = v;
      break;
    }
  }
  // A finger anywhere but on the field being edited takes the keyboard away from it.
  if (m_focus && !(target == m_focus)) endEditing();
  if (!target) return;

  kit::Control control = kit::Control::from(target);
  if (control && !control.isEnabled()) return;
  m_touch.control = control;
  switch (target.kind()) {
    case kit::ViewKind::Button:
      m_touch.target = Target::Button;
      control.setHighlighted(true);
      break;
    case kit::ViewKind::Slider: {
      auto slider = target.as<kit::Slider>();
      const kit::Rect thumb = thumbRect(slider);
      const kit::Point q = local(target, p);
      // Only the thumb is grabbed, as on the phone: a touch on the bare track does nothing.
      if (q.x < thumb.minX() - kThumbReach || q.x > thumb.maxX() + kThumbReach) return;
      m_touch.target = Target::Slider;
      m_touch.startValue = slider.value();
      control.setHighlighted(true);
      break;
    }
    case kit::ViewKind::SegmentedControl: {
      auto seg = target.as<kit::SegmentedControl>();
      const long n = seg.numberOfSegments();
      if (n <= 0) return;
      const float width = target.frame().size.width / float(n);
      const long index = std::clamp(static_cast<long>(std::floor(local(target, p).x / width)), 0L, n - 1);
      m_touch.target = Target::Segmented;
      m_pressed = control;
      kit::setNeedsDisplay();
      seg.userSelected(index);
      break;
    }
    case kit::ViewKind::PickerView: {
      auto picker = target.as<kit::PickerView>();
      const WheelLayout layout = wheelLayout(target, picker.numberOfComponents());
      const long components = std::max(1L, picker.numberOfComponents());
      const float x = local(target, p).x - layout.left;
      const long component = std::clamp(static_cast<long>(std::floor(x / (layout.width + layout.gap))), 0L, components - 1);
      m_touch.target = Target::Picker;
      beginWheel(picker, component, now);
      m_wheel.scroller.grab(p.y, now);
      break;
    }
    case kit::ViewKind::TextField:
      m_touch.target = Target::Field;
      break;
    default:
      break;
  }
}

void Input::move(kit::Point p, double now) {
  if (m_touch.target == Target::None) return;
  m_touch.last = p;
  if (!m_touch.moved && distance(p, m_touch.start) > kTapSlop) m_touch.moved = true;
  switch (m_touch.target) {
    case Target::AlertButton:
      setAlertPressed(alertButtonAt(m_touch.alert, p) == m_touch.alertButton ? m_touch.alertButton : -1);
      break;
    case Target::SheetList:
      if (m_touch.moved) {
        m_sheet.drag(p.y, now);
        kit::setNeedsDisplay();
      }
      break;
    case Target::Button:
      m_touch.control.setHighlighted(inside(m_touch.control, p));
      break;
    case Target::Slider: {
      auto slider = m_touch.control.as<kit::Slider>();
      const float travel = slider.frame().size.width - thumbRect(slider).size.width;
      const float range = slider.maximumValue() - slider.minimumValue();
      if (travel > 0) slider.userMoved(m_touch.startValue + (p.x - m_touch.start.x) / travel * range);
      break;
    }
    case Target::Picker:
      if (m_touch.moved) {
        m_wheel.report = true;
        m_wheel.scroller.drag(p.y, now);
        kit::setNeedsDisplay();
      }
      break;
    default:
      break;
  }
}

void Input::release(kit::Point p, double now) {
  if (m_touch.target == Target::None) return;
  move(p, now);
  Touch touch = m_touch;
  m_touch = Touch{};
  switch (touch.target) {
    case Target::AlertButton: {
      setAlertPressed(-1);
      auto& alerts = m_platform.alerts();
      if (!alerts.empty() && alerts.front() == touch.alert && alertButtonAt(touch.alert, p) == touch.alertButton)
        alerts.answer(touch.alertButton);
      break;
    }
    case Target::SheetCancel:
      if (sheet::cancelButtonRect().contains(p)) closeSheet();
      break;
    case Target::SheetList:
      m_sheet.release(now);
      if (!touch.moved) tapSheet(p);
      break;
    case Target::Button: {
      const bool fire = inside(touch.control, p) && touch.control.isEnabled();
      touch.control.setHighlighted(false);
      if (fire) touch.control.sendActionsForControlEvents(kit::ControlEvent::TouchUpInside);
      break;
    }
    case Target::Slider: {
      auto slider = touch.control.as<kit::Slider>();
      touch.control.setHighlighted(false);
      slider.userReleased(slider.value());
      break;
    }
    case Target::Segmented:
      m_pressed = kit::Control();
      kit::setNeedsDisplay();
      break;
    case Target::Picker:
      if (touch.moved) m_wheel.scroller.release(now);
      else tapWheel(p, now);
      break;
    case Target::Field:
      if (inside(touch.control, p)) {
        auto field = touch.control.as<kit::TextField>();
        if (!(field == m_focus)) {
          endEditing();
          m_focus = field;
        }
        field.beginEditing();
      }
      break;
    default:
      break;
  }
}

void Input::cancelTouch(double now) {
  Touch touch = m_touch;
  m_touch = Touch{};
  switch (touch.target) {
    case Target::AlertButton: setAlertPressed(-1); break;
    case Target::SheetList: m_sheet.release(now); break;
    case Target::Button: touch.control.setHighlighted(false); break;
    case Target::Slider:
      // The thumb goes back where it was, and nothing is reported.
      touch.control.as<kit::Slider>().setValue(touch.startValue);
      touch.control.setHighlighted(false);
      break;
    case Target::Segmented:
      m_pressed = kit::Control();
      kit::setNeedsDisplay();
      break;
    case Target::Picker: m_wheel.scroller.release(now); break;
    default: break;
  }
}

void Input::wheel(kit::Point p, float notches, double now) {
  if (notches == 0 || m_touch.target != Target::None || !m_platform.alerts().empty()) return;
  if (m_platform.presentedController()) {
    syncSheet();
    m_sheet.scrollTo(m_sheet.restingPosition() + notches * kSheetNotch, now, kSheetNotchDuration);
    kit::setNeedsDisplay();
    return;
  }
  kit::PickerView picker;
  for (kit::View v = m_window.hitTest(p); v && !picker; v = v.superview()) picker = v.as<kit::PickerView>();
  if (!picker) return;
  beginWheel(picker, 0, now);
  m_wheel.notches += notches;
  const float rows = std::trunc(m_wheel.notches);
  if (rows == 0) return;
  m_wheel.notches -= rows;
  m_wheel.report = true;
  m_wheel.scroller.scrollTo(m_wheel.scroller.restingPosition() + rows * sheet::kPickerRowHeight, now, kWheelNotchDuration);
  kit::setNeedsDisplay();
}

void Input::beginWheel(const kit::PickerView& picker, long component, double now) {
  (void)now;
  if (m_wheel.active && (!(m_wheel.picker == picker) || m_wheel.component != component)) settleWheel();
  if (m_wheel.active) return;  // already turning: carry on from where it is
  m_wheel.picker = picker;
  m_wheel.component = component;
  m_wheel.active = true;
  m_wheel.report = false;
  m_wheel.notches = 0;
  const long rows = rowsOf(m_wheel.picker, component);
  m_wheel.scroller.setRange(0, sheet::pickerOffsetForRow(std::max(0L, rows - 1)), sheet::kPickerRowHeight);
  m_wheel.scroller.jumpTo(sheet::pickerOffsetForRow(m_wheel.picker.selectedRowInComponent(component)));
}

void Input::settleWheel() {
  if (!m_wheel.active) return;
  kit::PickerView picker = m_wheel.picker;
  const long component = m_wheel.component;
  const long row = sheet::pickerRowAtOffset(m_wheel.scroller.restingPosition(), rowsOf(picker, component));
  const bool report = m_wheel.report;
  m_wheel = Wheel{};
  kit::setNeedsDisplay();
  if (report) picker.userSettled(row, component);
}

// A tap on a row above or below the band turns it into the band. The rows lie on a cylinder, so a row
// `d` points from the band shows at radius * sin(d / radius) from the band's middle.
void Input::tapWheel(kit::Point p, double now) {
  kit::PickerView picker = m_wheel.picker;
  const WheelLayout layout = wheelLayout(picker, picker.numberOfComponents());
  const float dy = std::clamp(local(picker, p).y - layout.bandCentre, -layout.radius * 0.999f, layout.radius * 0.999f);
  const float d = layout.radius * std::asin(dy / layout.radius);
  const long rows = rowsOf(picker, m_wheel.component);
  const float offset = m_wheel.scroller.position();
  const long row = sheet::pickerRowAtOffset(offset + d, rows);
  if (row != picker.selectedRowInComponent(m_wheel.component) ||
      std::abs(offset - sheet::pickerOffsetForRow(row)) > 0.5f)
    m_wheel.report = true;
  m_wheel.scroller.scrollTo(sheet::pickerOffsetForRow(row), now, kRowTapDuration);
}

void Input::syncSheet() {
  auto modal = m_platform.presentedController();
  if (modal == m_sheetOwner.lock() && modal) return;
  m_sheetOwner = modal;
  m_sheet = Scroller{};
  if (auto people = std::dynamic_pointer_cast<kit::PeoplePickerNavigationController>(modal))
    m_sheet.setRange(0, sheet::maxScroll(sheet::peopleContentHeight(people->people())));
  else if (auto photos = std::dynamic_pointer_cast<kit::ImagePickerController>(modal))
    m_sheet.setRange(0, sheet::maxScroll(sheet::photoContentHeight(photos->photos().size())));
}

void Input::tapSheet(kit::Point p) {
  auto modal = m_platform.presentedController();
  const float scroll = m_sheet.position();
  if (auto people = std::dynamic_pointer_cast<kit::PeoplePickerNavigationController>(modal)) {
    if (auto i = sheet::personAt(people->people(), p, scroll)) people->selectPerson(*i);
  } else if (auto photos = std::dynamic_pointer_cast<kit::ImagePickerController>(modal)) {
    // Copied: picking may close the sheet, and the list with it.
    const auto files = photos->photos();
    if (auto i = sheet::photoAt(files.size(), p, scroll)) photos->pick(files[*i]);
  }
}

void Input::closeSheet() {
  auto modal = m_platform.presentedController();
  if (auto people = std::dynamic_pointer_cast<kit::PeoplePickerNavigationController>(modal)) people->cancel();
  else if (auto photos = std::dynamic_pointer_cast<kit::ImagePickerController>(modal)) photos->cancel();
  else if (modal && m_platform.rootViewController()) m_platform.rootViewController()->dismissModalViewControllerAnimated(true);
}

void Input::endEditing() {
  kit::TextField field = m_focus;
  m_focus = kit::TextField();
  field.endEditing();
}

void Input::typeText(std::string_view utf8) {
  if (!m_focus || !m_platform.alerts().empty() || m_platform.presentedController()) return;
  const std::string text = sanitizeTyped(utf8);
  if (!text.empty()) m_focus.setText(m_focus.text() + text);
}

void Input::backspace() {
  if (!m_focus || !m_platform.alerts().empty() || m_platform.presentedController()) return;
  m_focus.setText(withoutLastCharacter(m_focus.text()));
}

void Input::returnKey() {
  auto& alerts = m_platform.alerts();
  if (!alerts.empty()) {
    if (m_touch.target == Target::None && alerts.front().buttons().size() == 1) alerts.answer(0);
    return;
  }
  if (m_focus && !m_platform.presentedController()) endEditing();
}

void Input::escapeKey() {
  if (!m_platform.alerts().empty()) return;
  if (m_platform.presentedController()) {
    if (m_touch.target == Target::None) closeSheet();
    return;
  }
  if (m_focus) endEditing();
}

void Input::tick(double now) {
  const bool covered = !m_platform.alerts().empty() || m_platform.presentedController();
  switch (m_touch.target) {
    case Target::Button: case Target::Slider: case Target::Segmented: case Target::Picker: case Target::Field:
      if (covered) cancelTouch(now);  // the app put an alert or a sheet over the finger
      break;
    case Target::AlertButton:
      if (m_platform.alerts().empty() || !(m_platform.alerts().front() == m_touch.alert)) cancelTouch(now);
      break;
    case Target::SheetCancel: case Target::SheetList:
      if (!m_platform.presentedController() || m_platform.presentedController() != m_sheetOwner.lock()) cancelTouch(now);
      break;
    default:
      break;
  }

  if (m_platform.presentedController()) syncSheet();
  else m_sheetOwner.reset();
  if (m_sheet.moving()) {
    m_sheet.step(now);
    kit::setNeedsDisplay();
  }

  if (m_wheel.active) {
    if (!m_wheel.picker.isVisible() || !m_wheel.picker.isDescendantOf(m_window)) {
      settleWheel();  // taken off the screen while turning: it stops on the row it was heading for
    } else if (!m_wheel.scroller.held()) {
      m_wheel.scroller.step(now);
      kit::setNeedsDisplay();
      if (!m_wheel.scroller.moving()) settleWheel();
    }
  }

  if (m_focus && !onTop(m_focus)) endEditing();
}

bool Input::animating() const {
  return (m_wheel.active && m_wheel.scroller.moving()) || m_sheet.moving();
}

void Input::decorate(render::Scene& scene) const {
  scene.pressed = m_pressed ? &m_pressed : nullptr;
  scene.pressedAlertButton = m_alertPressed;
  scene.sheetScroll = m_sheet.position();
  if (m_wheel.active) {
    scene.pickerScroll.picker = static_cast<const kit::PickerViewNode*>(m_wheel.picker.node().get());
    scene.pickerScroll.component = m_wheel.component;
    scene.pickerScroll.offset = m_wheel.scroller.position();
  } else {
    scene.pickerScroll = render::PickerScroll{};
  }
}

}  // namespace window
