// SPDX-License-Identifier: GPL-3.0-or-later
// Every widget's setters follow one order: clamp, return if unchanged, mark for redraw, then report. A
// setter given the value a widget already holds marks nothing, so a timer that writes the same text every
// second draws no frame.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/toolkit/ActivityIndicator.h"
#include "platform/toolkit/Button.h"
#include "platform/toolkit/ImageView.h"
#include "platform/toolkit/Label.h"
#include "platform/toolkit/Platform.h"
#include "platform/toolkit/SegmentedControl.h"
#include "platform/toolkit/Slider.h"
#include "platform/toolkit/TextField.h"

namespace {

// Counts the redraw requests that reach the platform's observer. A count is enough here, as the
// test asks how often a setter marks and not where.
struct Redraws : kit::Observer {
  int marks = 0;
  void needsDisplay() override { ++marks; }
};

// Making a widget is put off behind a function because googletest evaluates the parameter list
// when it registers tests, before a fixture and its platform exist.
struct SetterCase {
  const char* what;
  std::function<std::function<void()>()> make;  // makes a widget and returns a setter that changes it once
};

// Googletest finds this by argument-dependent lookup and prints the label in failure messages
// instead of the struct's raw bytes.
void PrintTo(const SetterCase& c, std::ostream* os) { *os << c.what; }

class WidgetSetter : public ::testing::TestWithParam<SetterCase> {
 protected:
  kit::VirtualClock clock;
  Redraws observer;
  kit::SilentAudioOutput audio;
  kit::RecordingURLOpener urls;
  // Built from the four members above, so it must stay declared after them: members are
  // constructed in declaration order and destroyed in reverse.
  kit::Platform platform{kit::PlatformConfig{}, clock, observer, audio, urls};
};

TEST_P(WidgetSetter, MarksARedrawOnlyWhenTheValueChanges) {
  auto set = GetParam().make();
  // Making the widget may already have marked something, so the count restarts here and covers the
  // setter alone.
  observer.marks = 0;
  set();
  EXPECT_EQ(observer.marks, 1) << "the first time it changes something";
  set();
  set();
  EXPECT_EQ(observer.marks, 1) << "the same value again changes nothing";
}

const kit::Rect kFrame = kit::makeRect(0, 0, 100, 40);

INSTANTIATE_TEST_SUITE_P(
    Widgets, WidgetSetter,
    ::testing::Values(
        SetterCase{"label text", [] { auto l = kit::Label::make(kFrame); return std::function<void()>([l]() mutable { l.setText("00"); }); }},
        SetterCase{"field text", [] { auto f = kit::TextField::make(kFrame); return std::function<void()>([f]() mutable { f.setText("Mum"); }); }},
        SetterCase{"field placeholder", [] { auto f = kit::TextField::make(kFrame); return std::function<void()>([f]() mutable { f.setPlaceholder("Name"); }); }},
        SetterCase{"button title", [] { auto b = kit::Button::make(kFrame); return std::function<void()>([b]() mutable { b.setTitle("mute"); }); }},
        SetterCase{"button enabled", [] { auto b = kit::Button::make(kFrame); return std::function<void()>([b]() mutable { b.setEnabled(false); }); }},
        SetterCase{"slider value (clamped)", [] {
          auto s = kit::Slider::make(kFrame);
          // The comparison has to come after the clamp. The first call moves the value to 1; if a
          // later call compared the raw 5 with the held 1, it would look like a change and mark
          // again each time.
          return std::function<void()>([s]() mutable { s.setValue(5); });  // held at the maximum, 1
        }},
        SetterCase{"slider maximum", [] { auto s = kit::Slider::make(kFrame); return std::function<void()>([s]() mutable { s.setMaximumValue(100); }); }},
        SetterCase{"segment", [] {
          auto s = kit::SegmentedControl::make(kFrame, {"Buttons", "Slide"});
          // Each case must pass a value that differs from the one a new widget holds, or the first
          // call would mark nothing and the test would fail.
          return std::function<void()>([s]() mutable { s.setSelectedSegmentIndex(1); });
        }},
        SetterCase{"indicator", [] { auto a = kit::ActivityIndicatorView::make(kFrame); return std::function<void()>([a]() mutable { a.startAnimating(); }); }},
        SetterCase{"indicator hides when stopped", [] {
          auto a = kit::ActivityIndicatorView::make(kFrame);
          return std::function<void()>([a]() mutable { a.setHidesWhenStopped(false); });
        }},
        SetterCase{"view background", [] {
          auto v = kit::View::make(kFrame);
          return std::function<void()>([v]() mutable { v.setBackgroundColor(kit::Color::black()); });
        }}),
    [](const ::testing::TestParamInfo<SetterCase>& info) {
      // Googletest accepts only letters, digits and underscores in these names, and they must be
      // unique: "slider value (clamped)" becomes "slider_value__clamped_". Labels that differ only
      // in punctuation would collide.
      std::string name = info.param.what;
      for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
      return name;
    });

}  // namespace
