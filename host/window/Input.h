#pragma once
// A person's hands on the phone: one finger (the mouse's left button, or the first finger on a touch
// screen) and the keyboard, turned into what the toolkit's controls, alerts and picker sheets do with them.
// Points are the phone screen's; times are seconds on the host's clock. Main thread only.
//
// - The front alert takes every touch: a tap on one of its buttons answers it.
// - A picker sheet takes the screen: its Cancel, a tap on a row or photo, and scrolling its list.
// - Otherwise the view under the finger decides: a button highlights while the finger is on it and fires
//   on a release inside; a slider's thumb follows the finger and reports on release; a segmented control
//   selects on touch; a picker wheel turns with drags, flicks and the scroll wheel and settles on a row;
//   a text field takes the keyboard on a tap.
#include <memory>
#include <string_view>

#include "host/window/Scroller.h"
#include "platform/AlertView.h"
#include "platform/Control.h"
#include "platform/PickerView.h"
#include "platform/Platform.h"
#include "platform/Slider.h"
#include "platform/TextField.h"
#include "render/Renderer.h"

namespace window {

class Input {
 public:
  // A finger that moves farther than this from where it landed drags instead of tapping.
  static constexpr float kTapSlop = 8;

  // `window` is the window's view (the root view's superview); `cache` measures alert text as the
  // drawing does (a temporary one when null).
  Input(kit::Platform& platform, kit::View window, render::RenderCache* cache = nullptr);

  void press(kit::Point p, double now);
  void move(kit::Point p, double now);
  void release(kit::Point p, double now);
  // The touch is taken away (the window lost focus): nothing fires, a wheel settles where it is.
  void cancelTouch(double now);
  // The scroll wheel over `p`: `notches` towards the user (positive) move a list or wheel on to later rows.
  void wheel(kit::Point p, float notches, double now);

  // The keyboard, for the field being edited. Typing is ignored while an alert or a picker sheet is up.
  void typeText(std::string_view utf8);
  void backspace();
  // Return ends editing; with a one-button alert up it taps that button.
  void returnKey();
  // Escape closes a picker sheet as its Cancel does, or ends editing.
  void escapeKey();

  // Moves the animations on to `now`, lets go of a touch the app has covered with an alert or sheet, and
  // ends editing of a field that is no longer on top. Call once a loop turn.
  void tick(double now);
  // A wheel or list is moving: the host draws frames until it rests.
  [[nodiscard]] bool animating() const;
  [[nodiscard]] bool touching() const { return m_touch.target != Target::None; }
  // The field that has the keyboard, or an empty one.
  [[nodiscard]] kit::TextField editingField() const { return m_focus; }

  // What the drawing shows of the hands: the control under the finger, the alert button, the scrolled
  // list and the turning wheel. The scene refers to this object: keep it until the frame is drawn.
  void decorate(render::Scene& scene) const;

 private:
  enum class Target { None, Ignored, AlertButton, SheetCancel, SheetList, Button, Slider, Segmented, Picker, Field };
  struct Touch {
    Target target = Target::None;
    kit::Point start, last;
    bool moved = false;  // beyond the tap slop
    kit::AlertView alert;
    long alertButton = -1;
    kit::Control control;  // button, slider, segmented control or text field
    float startValue = 0;  // a slider's value when the finger landed
  };
  struct Wheel {
    kit::PickerView picker;
    long component = 0;
    Scroller scroller;
    bool active = false;   // drawn at the scroller's position instead of its selected row
    bool report = false;   // the user moved it: tell the delegate where it settles
    float notches = 0;     // scroll-wheel notches not yet turned into a row
  };

  void pressView(kit::Point p, double now);
  void beginWheel(const kit::PickerView& picker, long component, double now);
  void settleWheel();
  void tapWheel(kit::Point p, double now);
  void tapSheet(kit::Point p);
  void closeSheet();
  void syncSheet();
  void endEditing();
  [[nodiscard]] bool inside(const kit::View& view, kit::Point p) const;
  [[nodiscard]] bool onTop(const kit::View& view) const;
  [[nodiscard]] long alertButtonAt(const kit::AlertView& alert, kit::Point p) const;
  void setAlertPressed(long index);

  kit::Platform& m_platform;
  kit::View m_window;
  render::RenderCache* m_cache;
  Touch m_touch;
  kit::Control m_pressed;  // a segmented control under the finger
  long m_alertPressed = -1;
  kit::TextField m_focus;
  Wheel m_wheel;
  std::weak_ptr<kit::ViewControllerBase> m_sheetOwner;
  Scroller m_sheet;
};

}  // namespace window
