// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "platform/toolkit/AlertView.h"
#include "platform/media/AudioPlayer.h"
#include "platform/toolkit/Button.h"
#include "platform/toolkit/Label.h"
#include "platform/toolkit/Platform.h"
#include "platform/toolkit/SegmentedControl.h"
#include "platform/toolkit/Slider.h"
#include "platform/core/Timer.h"

namespace {

// Checks view handles, frame layout, hit testing, a slider's events and the alert queue by calling
// them directly, without a touch router. Each test gets its own platform on a virtual clock, and
// the observer writes what it hears down as strings, so one comparison covers both content and
// order. Alerts are shown without naming a platform and still land in the fixture's queue, where
// the tests read and answer them.
struct Recorder : kit::Observer {
  std::vector<std::string> panels;
  std::vector<std::string> answers;
  void panelShown(const std::string& n) override { panels.push_back(n); }
  void alertAnswered(const kit::AlertView& a, long i) override { answers.push_back(a.title() + ":" + std::to_string(i)); }
};

struct Toolkit : ::testing::Test {
  kit::VirtualClock clock;
  Recorder observer;
  kit::SilentAudioOutput audio;
  kit::RecordingURLOpener urls;
  // Declared last because it is built from the four members above: members are built in order of
  // declaration and destroyed in reverse, so the platform goes first, while they still exist.
  kit::Platform platform{kit::PlatformConfig{}, clock, observer, audio, urls};
};

TEST_F(Toolkit, EmptyHandlesIgnoreEverything) {
  // A handle declared without make has no view behind it. Setters on it do nothing and getters
  // give a fixed answer: empty text, not hidden, value 0, segment -1.
  kit::Label label;
  label.setText("x");
  EXPECT_EQ(label.text(), "");
  kit::View view;
  view.addSubview(kit::View::make({}));
  view.setHidden(true);
  EXPECT_FALSE(view.isHidden());
  EXPECT_TRUE(view.subviews().empty());
  kit::Slider slider;
  slider.setValue(3);
  EXPECT_EQ(slider.value(), 0.0f);
  kit::SegmentedControl seg;
  EXPECT_EQ(seg.selectedSegmentIndex(), -1);
  kit::AudioPlayer player;
  player.stop();
  player.play();
  EXPECT_FALSE(player.isPlaying());
  kit::AlertView alert;
  alert.show();
  EXPECT_TRUE(platform.alerts().empty());
}

TEST_F(Toolkit, AddSubviewPutsOnTopOrMovesThere) {
  auto root = kit::View::make(kit::makeRect(0, 0, 320, 480));
  root.node()->isRoot = true;
  auto a = kit::View::make({}), b = kit::View::make({}), c = kit::View::make({});
  // The observer hears of panels when they are added, so c, a plain view, is missing from the list
  // checked below.
  a.node()->isPanel = b.node()->isPanel = true;
  a.node()->name = "a";
  b.node()->name = "b";
  root.addSubview(c);
  root.addSubview(a);
  root.addSubview(b);
  root.addSubview(a);  // shown again: moves to the front, nothing else changes
  auto subs = root.subviews();
  ASSERT_EQ(subs.size(), 3u);
  EXPECT_EQ(subs[0], c);
  EXPECT_EQ(subs[1], b);
  EXPECT_EQ(subs[2], a);
  // Moving a to the front counts as showing it, hence its second entry.
  EXPECT_EQ((std::vector<std::string>{"a", "b", "a"}), observer.panels);
  // Moving a view to another parent takes it from the first.
  auto other = kit::View::make({});
  other.addSubview(a);
  EXPECT_EQ(root.subviews().size(), 2u);
  EXPECT_EQ(a.superview(), other);
}

// Springs and struts: the parts that stretch share the change in proportion to their sizes.
TEST_F(Toolkit, AutoresizingSharesTheChangeAmongThePartsThatStretch) {
  using A = kit::Autoresizing;
  const kit::Size from{320, 480}, to{360, 720};
  struct Case {
    const char* name;
    kit::Rect frame;
    A rules;
    kit::Rect expected;
  };
  // The six flags say what may stretch, in this order: left margin, width, right margin, top
  // margin, height, bottom margin. The width grows by 40 and the height by 240. A frame at x 30,
  // 80 wide, has a right margin of 210, so its left margin gets 40 * 30 / 240 = 5 and x becomes
  // 35. Where the stretching parts are all 0 there is no proportion to go by, and the 40 splits
  // into 20 and 20.
  const Case cases[] = {
      {"nothing stretches: the top left corner and the size stay", kit::makeRect(20, 30, 100, 40), A::none(),
       kit::makeRect(20, 30, 100, 40)},
      {"filling the superview", kit::makeRect(0, 0, 320, 480), A::fill(), kit::makeRect(0, 0, 360, 720)},
      {"fixed margins, stretched width", kit::makeRect(20, 30, 280, 40), A{false, true, false, false, false, false},
       kit::makeRect(20, 30, 320, 40)},
      {"pinned to the bottom right", kit::makeRect(220, 400, 80, 40), A{true, false, false, true, false, false},
       kit::makeRect(260, 640, 80, 40)},
      {"centred: both margins share alike", kit::makeRect(60, 200, 200, 80), A{true, false, true, true, false, true},
       kit::makeRect(80, 320, 200, 80)},
      {"margins share by their sizes", kit::makeRect(30, 0, 80, 80), A{true, false, true, false, false, false},
       kit::makeRect(35, 0, 80, 80)},
      {"a margin and the width share by their sizes", kit::makeRect(20, 0, 134, 40), A{false, true, true, false, false, false},
       kit::makeRect(20, 0, 134 + 40 * 134.0f / 300, 40)},
      {"parts of no size share alike", kit::makeRect(0, 0, 0, 480), A{true, true, false, false, false, false},
       kit::makeRect(20, 0, 20, 480)},
  };
  for (const auto& c : cases) {
    const kit::Rect r = kit::autoresizedFrame(c.frame, c.rules, from, to);
    EXPECT_NEAR(r.minX(), c.expected.minX(), 1e-3) << c.name;
    EXPECT_NEAR(r.minY(), c.expected.minY(), 1e-3) << c.name;
    EXPECT_NEAR(r.size.width, c.expected.size.width, 1e-3) << c.name;
    EXPECT_NEAR(r.size.height, c.expected.size.height, 1e-3) << c.name;
    // Back to the first size, the view is where it was.
    const kit::Rect back = kit::autoresizedFrame(r, c.rules, to, from);
    // The way back works from the new sizes and still undoes the change: the view that had no
    // width is now at 20 and 20 wide, and losing 40 in equal shares returns both to 0.
    EXPECT_NEAR(back.minX(), c.frame.minX(), 1e-3) << c.name;
    EXPECT_NEAR(back.size.width, c.frame.size.width, 1e-3) << c.name;
  }
}

// A new size lays out the subviews, and theirs in turn; a move alone does not.
TEST_F(Toolkit, ANewFrameLaysOutTheTreeUnderIt) {
  auto root = kit::View::make(kit::makeRect(0, 0, 320, 480));
  auto panel = kit::View::make(kit::makeRect(0, 0, 320, 480));
  panel.setAutoresizing(kit::Autoresizing::fill());
  auto button = kit::Button::make(kit::makeRect(20, 400, 280, 50));
  button.setAutoresizing({false, true, false, true, false, false});
  root.addSubview(panel);
  panel.addSubview(button);
  root.setFrame(kit::makeRect(0, 0, 412, 915));
  EXPECT_EQ(panel.frame(), kit::makeRect(0, 0, 412, 915));
  // The button's width and top margin stretch: 320 to 412 adds 92 to 280, and 480 to 915 adds 435
  // to 400.
  EXPECT_EQ(button.frame(), kit::makeRect(20, 835, 372, 50));
  root.setFrame(kit::makeRect(5, 5, 412, 915));
  EXPECT_EQ(button.frame(), kit::makeRect(20, 835, 372, 50));
}

TEST_F(Toolkit, HitTestFindsTheFrontmostVisibleView) {
  auto root = kit::View::make(kit::makeRect(0, 0, 320, 480));
  auto back = kit::Button::make(kit::makeRect(0, 0, 100, 100));
  auto front = kit::View::make(kit::makeRect(50, 50, 100, 100));
  root.addSubview(back);
  root.addSubview(front);
  EXPECT_EQ(root.hitTest({10, 10}), back);
  // Both frames contain (60, 60), and the one added later wins, though it is a plain view over a
  // button.
  EXPECT_EQ(root.hitTest({60, 60}), front);
  front.setHidden(true);
  EXPECT_EQ(root.hitTest({60, 60}), back);
  front.setHidden(false);
  // A view that takes no touches lets them through to what lies behind it, just as a hidden one
  // does.
  front.node()->userInteractionEnabled = false;
  EXPECT_EQ(root.hitTest({60, 60}), back);
}

TEST_F(Toolkit, SliderClampsAndReportsOnlyUserChanges) {
  auto s = kit::Slider::make({});
  s.setMinimumValue(0);
  s.setMaximumValue(100);
  int reports = 0;
  kit::Control::from(s).addTarget(kit::ControlEvent::ValueChanged, "slider:", [&](kit::Control*) { ++reports; });
  s.setValue(150);
  EXPECT_EQ(s.value(), 100.0f);
  s.setValue(-3);
  EXPECT_EQ(s.value(), 0.0f);
  EXPECT_EQ(reports, 0) << "a value set by code reports nothing";
  s.setContinuous(false);
  s.userMoved(40);
  EXPECT_EQ(reports, 0) << "with continuous off a drag reports only on release";
  // The release sends the one report, and the value is kept as given: 99.99 is not rounded to 100.
  s.userReleased(99.99f);
  EXPECT_EQ(reports, 1);
  EXPECT_FLOAT_EQ(s.value(), 99.99f);
}

TEST_F(Toolkit, AlertsComeOneAtATimeInOrderWithIndices) {
  struct Delegate : kit::AlertViewDelegate {
    std::vector<std::pair<long, long>> calls;
    void alertView_clickedButtonAtIndex(kit::AlertView& a, long i) override { calls.emplace_back(a.tag(), i); }
  } delegate;
  auto first = kit::AlertView::initWithTitle("first", "", &delegate, "later");
  // The button title given at creation has index 0, so the first one added gets 1.
  EXPECT_EQ(first.addButtonWithTitle("Rate now"), 1);
  first.setTag(1);
  auto second = kit::AlertView::initWithTitle("second", "", nullptr, "OK");
  first.show();
  second.show();
  first.show();  // already up: not queued twice
  ASSERT_EQ(platform.alerts().alerts().size(), 2u);
  EXPECT_EQ(platform.alerts().front().title(), "first");
  // A refused index leaves the alert in front, so the next answer still reaches the first one.
  EXPECT_FALSE(platform.alerts().answer(2)) << "no such button";
  EXPECT_TRUE(platform.alerts().answer(1));
  EXPECT_EQ(platform.alerts().front().title(), "second");
  EXPECT_TRUE(platform.alerts().answer(0));
  EXPECT_TRUE(platform.alerts().empty());
  EXPECT_FALSE(platform.alerts().answer(0));
  ASSERT_EQ(delegate.calls.size(), 1u) << "an alert without delegate reaches nobody";
  EXPECT_EQ(delegate.calls[0], std::make_pair(1L, 1L));
  // The observer hears of both answers, with or without a delegate.
  EXPECT_EQ((std::vector<std::string>{"first:1", "second:0"}), observer.answers);
}

TEST_F(Toolkit, AnAlertDelegateMayShowTheNextAlertFromItsCallback) {
  struct Chain : kit::AlertViewDelegate {
    void alertView_clickedButtonAtIndex(kit::AlertView&, long) override {
      kit::AlertView::initWithTitle("next", "", nullptr, "OK").show();
    }
  } chain;
  kit::AlertView::initWithTitle("one", "", &chain, "OK").show();
  kit::AlertView::initWithTitle("two", "", nullptr, "OK").show();
  // The callback adds to the queue while an answer is being handled. The new alert goes behind the
  // one already waiting, so two comes before next.
  platform.alerts().answer(0);
  ASSERT_EQ(platform.alerts().alerts().size(), 2u);
  EXPECT_EQ(platform.alerts().alerts()[0].title(), "two");
  EXPECT_EQ(platform.alerts().alerts()[1].title(), "next");
}

}  // namespace
