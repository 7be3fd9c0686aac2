// SPDX-License-Identifier: GPL-3.0-or-later
// Alerts: shown one at a time in the order shown (an alert already up is not queued twice); the front one
// takes every touch, and a tap on one of its buttons closes it and tells its delegate that button's index
// (the cancel button is 0, added ones follow).
#include <gtest/gtest.h>

#include <vector>

#include "platform/toolkit/AlertView.h"
#include "platform/toolkit/Button.h"
#include "tests/unit/toolkit/ToolkitFixture.h"

namespace {

using AlertViewTest = toolkit_test::Toolkit;

// The tests put alerts up with show() and answer them with taps at points taken from the same
// layout function that places the buttons, so no coordinates are written down for them. Closing an
// alert calls back into this delegate, which stores the alert's tag with the button index; the tag
// tells two alerts sharing one delegate apart. Queue state is read from the platform, and redraws
// and reports from the fixture's recorder.
struct Answers final : kit::AlertViewDelegate {
  void alertView_clickedButtonAtIndex(kit::AlertView& alert, long index) override { heard.emplace_back(alert.tag(), index); }
  std::vector<std::pair<long, long>> heard;
};

// The index is the one the delegate hears. at() throws if the alert has no such button, instead of
// yielding a stray point.
kit::Point buttonOf(const kit::AlertView& alert, long index) {
  return render::sheet::alertLayout(alert).buttons.at(static_cast<std::size_t>(index)).center();
}

TEST_F(AlertViewTest, ShownOneAtATimeAndAnsweredByItsButtons) {
  Answers delegate;
  kit::AlertView first = kit::AlertView::initWithTitle("Reminder", "Your call is due", &delegate, "Later");
  EXPECT_EQ(first.addButtonWithTitle("Call now"), 1);
  first.setTag(7);
  EXPECT_EQ(first.cancelButtonIndex(), 0);
  kit::AlertView second = kit::AlertView::initWithTitle("Rate", "", &delegate, "");
  EXPECT_EQ(second.cancelButtonIndex(), -1) << "no cancel button";
  // With no cancel button the added ones start at 0, while in the first alert "Call now" got 1
  // after "Later".
  EXPECT_EQ(second.addButtonWithTitle("OK"), 0);
  second.setTag(8);

  first.show();
  second.show();
  first.show();
  EXPECT_EQ(platform.alerts().alerts().size(), 2u) << "an alert already up is not shown twice";
  EXPECT_EQ(platform.alerts().front(), first);
  EXPECT_TRUE(recorder.takeDamage().isWholeScreen()) << "an alert covers the screen";

  tap(buttonOf(first, 1));
  ASSERT_EQ(delegate.heard.size(), 1u);
  // Tag 7 is the first alert, and 1 is "Call now".
  EXPECT_EQ(delegate.heard[0], (std::pair<long, long>{7, 1}));
  EXPECT_EQ(platform.alerts().front(), second) << "the next one comes up";
  tap(buttonOf(second, 0));
  EXPECT_EQ(delegate.heard.back(), (std::pair<long, long>{8, 0}));
  EXPECT_TRUE(platform.alerts().empty());
  // The repeated show() of the first alert is reported too, so there are three entries although
  // only two alerts were queued.
  EXPECT_EQ(recorder.shown, (std::vector<std::string>{"Reminder", "Rate", "Reminder"}));
  EXPECT_EQ(recorder.answered.size(), 2u);
}

TEST_F(AlertViewTest, TheFrontAlertTakesEveryTouch) {
  int taps = 0;
  kit::Button under = show(kit::Button::make(kit::makeRect(0, 0, 320, 480)));
  under.addTarget(kit::ControlEvent::TouchUpInside, "count", [&taps](kit::Control*) { ++taps; });
  // This control tap proves that the point reaches the button, so the unchanged count after the
  // alert is up can be put down to the alert.
  tap({160, 20});
  ASSERT_EQ(taps, 1) << "with no alert the button takes the tap";

  kit::AlertView alert = kit::AlertView::initWithTitle("Reminder", "", nullptr, "OK");
  alert.show();
  // Near the top edge, away from the alert's button: the touch is swallowed, and the alert stays
  // up.
  tap({160, 20});
  EXPECT_EQ(taps, 1) << "the alert's shade is over the button";
  EXPECT_FALSE(platform.alerts().empty()) << "a tap beside its buttons answers nothing";
  tap(buttonOf(alert, 0));
  EXPECT_TRUE(platform.alerts().empty());
  // The tap that closed the alert must not also reach the button below it.
  EXPECT_EQ(taps, 1);
  EXPECT_FALSE(platform.alerts().answer(0)) << "no alert: nothing to answer";
}

}  // namespace
