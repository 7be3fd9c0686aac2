// SPDX-License-Identifier: GPL-3.0-or-later
// The screen's top layer: a presented controller's sheet and, over it, the front alert are views of a
// layer over the window. Empty, the layer is hidden and every touch reaches the window; holding a view, it
// takes every touch, and the field being edited under it keeps its keyboard.
#include <gtest/gtest.h>

#include <memory>

#include "platform/toolkit/AlertView.h"
#include "platform/toolkit/Button.h"
#include "platform/toolkit/PeoplePicker.h"
#include "platform/toolkit/SheetLayout.h"
#include "platform/toolkit/TextField.h"
#include "platform/toolkit/TopLayer.h"
#include "tests/unit/toolkit/ToolkitFixture.h"

namespace {

// Drives the top layer through sheets, alerts and simulated touches, and checks which views it
// holds, who gets the touch and what is drawn again. A sheet comes from the root controller that
// the test class sets, an alert from the platform's queue, and both become subviews of the one
// layer. Touches and typed text go in through the fixture's router on hand-counted times, so the
// tests call tick themselves.
class Presenter final : public kit::ViewControllerBase {};

// Whether `damage` draws the whole screen again.
bool coversTheScreen(const kit::Damage& damage) {
  if (damage.isWholeScreen()) return true;
  // One rectangle alone has to reach all four edges. Two halves that only together fill the screen
  // give false, as does empty damage.
  for (const kit::Rect& r : damage.rects())
    if (r.minX() <= 0 && r.minY() <= 0 && r.maxX() >= kit::kScreenWidth && r.maxY() >= kit::kScreenHeight) return true;
  return false;
}

class TopLayerTest : public toolkit_test::Toolkit {
 protected:
  TopLayerTest() { platform.setRootViewController(presenter); }
  const kit::TopLayer& layer() { return platform.topLayer(); }
  std::shared_ptr<Presenter> presenter = std::make_shared<Presenter>();
};

TEST_F(TopLayerTest, HoldsTheSheetUnderTheFrontAlertAndKeepsEachWhileItStays) {
  EXPECT_TRUE(layer().view().isHidden()) << "empty, the layer is hidden";
  EXPECT_FALSE(layer().holdsView());

  auto picker = std::make_shared<kit::PeoplePickerNavigationController>();
  presenter->presentModalViewController(picker, true);
  ASSERT_TRUE(layer().sheet());
  EXPECT_EQ(layer().sheet().controller(), picker);
  EXPECT_TRUE(kit::coversScreen(*layer().view().node(), platform.screenSize())) << "a sheet is an opaque page";
  EXPECT_EQ(layer().front(), kit::View(layer().sheet()));

  kit::AlertView first = kit::AlertView::initWithTitle("Reminder", "", nullptr, "OK");
  kit::AlertView second = kit::AlertView::initWithTitle("Rate", "", nullptr, "Later");
  first.show();
  // A handle kept from before the second alert, so that the view itself can be compared now and
  // asked for its superview after its alert is gone.
  const kit::View firstShown = layer().alert();
  second.show();
  EXPECT_EQ(kit::View(layer().alert()), firstShown) << "a queued alert leaves the front one's view as it is";
  const auto subviews = layer().view().subviews();
  ASSERT_EQ(subviews.size(), 2u);
  EXPECT_EQ(subviews[0], kit::View(layer().sheet()));
  EXPECT_EQ(subviews[1], firstShown) << "the alert lies over the sheet";

  // The answer goes to the alert in front, so the first leaves the queue and the second gets the
  // layer's alert view.
  platform.alerts().answer(0);
  EXPECT_EQ(layer().alert().alert(), second);
  EXPECT_FALSE(firstShown.superview()) << "an answered alert's view leaves the layer";
  // Both have to go before the layer is empty: this answer clears the queue, and the cancel takes
  // the sheet away.
  platform.alerts().answer(0);
  picker->cancel();
  EXPECT_FALSE(layer().holdsView());
  EXPECT_TRUE(layer().view().isHidden());
}

TEST_F(TopLayerTest, TakesEveryTouchWhileItHoldsAViewAndLeavesTheKeyboardUnderIt) {
  int taps = 0;
  kit::Button under = show(kit::Button::make(kit::makeRect(0, 0, 320, 200)));
  under.addTarget(kit::ControlEvent::TouchUpInside, "count", [&taps](kit::Control*) { ++taps; });
  kit::TextField field = show(kit::TextField::make(kit::makeRect(20, 300, 280, 40)));
  router.focus(field);
  router.typeText("An");

  auto picker = std::make_shared<kit::PeoplePickerNavigationController>();
  presenter->presentModalViewController(picker, true);
  tap({160, 100});
  EXPECT_EQ(taps, 0) << "the sheet is over the button";
  router.typeText("na");
  EXPECT_EQ(field.text(), "An") << "no typing into a field under the sheet";
  router.tick(now);
  EXPECT_EQ(router.editingField(), field) << "the field under it keeps the keyboard";

  tap(kit::sheet::cancelButtonRect().center());
  EXPECT_FALSE(platform.presentedController()) << "Cancel closes the sheet";
  EXPECT_FALSE(layer().holdsView());
  router.typeText("na");
  // Text typed while the sheet was up is dropped, not kept for later: An plus the second na gives
  // Anna, where a kept one would give Annana.
  EXPECT_EQ(field.text(), "Anna") << "the keyboard types into the field again";
  tap({160, 100});
  EXPECT_EQ(taps, 1) << "with the layer empty the window takes the touch again";
}

TEST_F(TopLayerTest, AFingerOnTheScreenIsLetGoOfWhenAnAlertComesOverIt) {
  int taps = 0;
  kit::Button under = show(kit::Button::make(kit::makeRect(0, 0, 320, 200)));
  under.addTarget(kit::ControlEvent::TouchUpInside, "count", [&taps](kit::Control*) { ++taps; });
  router.press({160, 100}, now);
  EXPECT_TRUE(under.isHighlighted());
  kit::AlertView::initWithTitle("Reminder", "", nullptr, "OK").show();
  router.tick(now + 0.05);
  EXPECT_FALSE(under.isHighlighted()) << "the alert took the touch away";
  // The finger lifts inside the button, which would count as a tap if the press still held, so a
  // count of 0 shows that the press ended with the alert.
  router.release({160, 100}, now + 0.1);
  EXPECT_EQ(taps, 0);
}

TEST_F(TopLayerTest, ShowingAndPressingDamageWhatTheyCover) {
  kit::AlertView alert = kit::AlertView::initWithTitle("Reminder", "Your call is due", nullptr, "OK");
  alert.show();
  // Taking the damage also empties the record, so each of the three checks sees just what came
  // after the one before it.
  EXPECT_TRUE(coversTheScreen(recorder.takeDamage())) << "the alert's shade covers the screen";
  // The fixture's router finds an alert's button through this same layout, so the press lands on
  // button 0.
  const kit::Point ok = render::sheet::alertLayout(alert).buttons.at(0).center();
  router.press(ok, now);
  EXPECT_EQ(layer().alert().pressedButton(), 0);
  EXPECT_TRUE(coversTheScreen(recorder.takeDamage())) << "a lit button is drawn again with its shade";
  router.release(ok, now + 0.1);
  EXPECT_TRUE(platform.alerts().empty());
  EXPECT_TRUE(coversTheScreen(recorder.takeDamage())) << "and the screen under it shows again";
}

}  // namespace
