// SPDX-License-Identifier: GPL-3.0-or-later
// The touch router's own rules, on the real app (headless, virtual clock): the front alert takes every
// touch and answers on a release on its button; a picker sheet takes the screen (its Cancel, its list).
#include <gtest/gtest.h>

#include <cairo.h>
#include "tests/unit/app/TouchFixture.h"

namespace {

using TouchRouting = touch_test::OnTheScreen;
namespace sheet = render::sheet;

TEST_F(TouchRouting, AlertsTakeEveryTouchAndAnswerOnAReleaseOnTheirButton) {
  tap(vc().interface().find("incomingButton"));
  tap(vc().interface().find("nextButton"));  // no name: the name-required alert
  ASSERT_FALSE(platform().alerts().empty());
  EXPECT_EQ(platform().alerts().front().title(), "please enter the Phone number or the Contact name");

  // The button under the alert does not take the touch.
  kit::Button next = vc().interface().find("nextButton").as<kit::Button>();
  router->press(next.frameInRoot().center(), now);
  EXPECT_FALSE(next.isHighlighted());
  router->release(next.frameInRoot().center(), now + 0.1);
  EXPECT_FALSE(platform().alerts().empty());

  // Pressed on "OK", slid off and released: nothing.
  const kit::Point ok = alertButton(0);
  router->press(ok, now + 1);
  EXPECT_EQ(platform().topLayer().alert().pressedButton(), 0);
  router->move({ok.x, ok.y + 80}, now + 1.1);
  EXPECT_EQ(platform().topLayer().alert().pressedButton(), -1);
  router->release({ok.x, ok.y + 80}, now + 1.2);
  EXPECT_FALSE(platform().alerts().empty());

  tap(ok);
  EXPECT_TRUE(platform().alerts().empty());
  EXPECT_EQ(top(), vc().ui.Menu);
}

TEST_F(TouchRouting, ReturnTapsTheOnlyButtonOfAnAlert) {
  auto two = kit::AlertView::initWithTitle("Two", "buttons", nullptr, "later");
  two.addButtonWithTitle("Rate now");
  two.show();
  router->returnKey();
  EXPECT_FALSE(platform().alerts().empty()) << "with two buttons Return chooses none";
  tap(alertButton(1));
  kit::AlertView::initWithTitle("One", "button", nullptr, "OK").show();
  router->returnKey();
  EXPECT_TRUE(platform().alerts().empty());
}

TEST_F(TouchRouting, AnAlertShownUnderTheFingerCancelsTheTouch) {
  kit::Button incoming = vc().interface().find("incomingButton").as<kit::Button>();
  router->press(incoming.frameInRoot().center(), now);
  EXPECT_TRUE(incoming.isHighlighted());
  kit::AlertView::initWithTitle("System Alert", "late", nullptr, "OK").show();
  router->tick(now + 0.1);
  EXPECT_FALSE(incoming.isHighlighted());
  router->release(incoming.frameInRoot().center(), now + 0.2);
  EXPECT_NE(top(), vc().ui.Menu);
  EXPECT_FALSE(platform().alerts().empty());
}

TEST_F(TouchRouting, AContactIsPickedWithATapOnItsRow) {
  tap(vc().interface().find("incomingButton"));
  tap(vc().interface().find("contactsButton"));
  auto picker = std::dynamic_pointer_cast<kit::PeoplePickerNavigationController>(platform().presentedController());
  ASSERT_TRUE(picker);
  ASSERT_EQ(picker->people().size(), 2u);
  // Taps on the sheet's title bar and on a section letter pick nothing; nor do the views beneath.
  tap(kit::Point{60, 20});
  tap(kit::Point{160, sheet::kListTop + 5});
  EXPECT_TRUE(platform().presentedController());
  std::size_t ada = picker->people()[0].firstName == std::optional<std::string>("Ada") ? 0 : 1;
  tap(sheet::personRowRect(picker->people(), ada, 0).center());
  EXPECT_FALSE(platform().presentedController());
  EXPECT_EQ(vc().ui.Text.text(), "Ada Lovelace");
}

// The desktop's address book is read off the main thread; when it comes with the picker already open,
// the picker lists it at once and a tap picks from it.
TEST_F(TouchRouting, TheDesktopAddressBookComingLateReplacesTheOpenPickersList) {
  tap(vc().interface().find("incomingButton"));
  tap(vc().interface().find("contactsButton"));
  auto picker = std::dynamic_pointer_cast<kit::PeoplePickerNavigationController>(platform().presentedController());
  ASSERT_TRUE(picker);
  ASSERT_EQ(picker->people().size(), 2u);
  kit::AddressBookContents desktop;
  kit::Person grace;
  grace.firstName = "Grace";
  grace.lastName = "Hopper";
  grace.section = "H";
  desktop.people = {grace};
  platform().setDesktopAddressBook(desktop);
  ASSERT_EQ(picker->people().size(), 1u);
  tap(sheet::personRowRect(picker->people(), 0, 0).center());
  EXPECT_FALSE(platform().presentedController());
  EXPECT_EQ(vc().ui.Text.text(), "Grace Hopper");
}

TEST_F(TouchRouting, ThePeoplePickersCancelAndEscapeCloseItChangingNothing) {
  tap(vc().interface().find("incomingButton"));
  tap(vc().interface().find("contactsButton"));
  ASSERT_TRUE(platform().presentedController());
  // Pressed on Cancel and released off it: still open.
  const kit::Point cancel = sheet::cancelButtonRect().center();
  router->press(cancel, now);
  router->release({cancel.x - 100, cancel.y + 200}, now + 0.1);
  EXPECT_TRUE(platform().presentedController());
  tap(cancel);
  EXPECT_FALSE(platform().presentedController());
  EXPECT_EQ(vc().ui.Text.text(), "");
  tap(vc().interface().find("contactsButton"));
  router->escapeKey();
  EXPECT_FALSE(platform().presentedController());
}

TEST_F(TouchRouting, APhotoIsPickedWithATapOnItsCell) {
  std::filesystem::create_directories(fixture.dir() / "photos");
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 40, 60);
  ASSERT_EQ(cairo_surface_write_to_png(s, (fixture.dir() / "photos" / "beach.png").c_str()), CAIRO_STATUS_SUCCESS);
  cairo_surface_destroy(s);
  toSetup();
  tap(vc().interface().find("backgroundButton"));
  auto picker = std::dynamic_pointer_cast<kit::ImagePickerController>(platform().presentedController());
  ASSERT_TRUE(picker);
  ASSERT_EQ(picker->photos().size(), 1u);
  tap(sheet::photoCellRect(1, 0).center());  // an empty cell
  EXPECT_TRUE(platform().presentedController());
  tap(sheet::photoCellRect(0, 0).center());
  EXPECT_FALSE(platform().presentedController());
  EXPECT_EQ(vc().ui.Review1.image().fileName(), "beach.png");
}

TEST_F(TouchRouting, TheScreenSaverIsHeldOffFromStartToTheEndOfTheCall) {
  EXPECT_FALSE(vc().callUnderWay());
  toSetup();
  tap(vc().interface().find("startButton"));
  EXPECT_TRUE(vc().callUnderWay()) << "waiting for the call";
  ASSERT_EQ(fixture.run("wait 10"), 0);  // the delay picked at start-up
  EXPECT_TRUE(vc().callUnderWay()) << "ringing";
  tap(vc().ui.ANSWER);
  EXPECT_TRUE(vc().callUnderWay()) << "talking";
  tap(vc().interface().find("endButton"));
  EXPECT_FALSE(vc().callUnderWay()) << "the reminder alone holds nothing off";
}

}  // namespace
