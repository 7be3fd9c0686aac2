// A finger and a keyboard on the real app (headless, virtual clock), through the toolkit's touch router:
// what each touch does to buttons, sliders, segmented controls, the delay wheel, text fields, alerts and
// the picker sheets.
#include <cairo.h>
#include <gtest/gtest.h>

#include <fstream>

#include "platform/PickerView.h"
#include "platform/TouchRouter.h"
#include "render/SheetLayout.h"
#include "tests/unit/app/HostFixture.h"

namespace {

namespace sheet = render::sheet;

// Drives the launched app the way a finger and a keyboard would, then checks the widgets, the
// front panel, the alerts and the presented sheet. SetUp writes a contacts file, launches the app
// through the host fixture and puts a touch router on the superview of the controller's view. Each
// touch is a press, optional moves and a release, handed to the router with a time in seconds;
// nothing waits on a real clock. The helpers share and advance `now`, and animations move only
// when a test ticks the router, so a result that depends on a wheel coming to rest needs settle()
// first.
class TouchRouting : public ::testing::Test {
 protected:
  void SetUp() override {
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the launch below. Ada has no TEL line on purpose of the data: a contact can be picked
    // by name alone.
    std::ofstream(fixture.dir() / "contacts.vcf") << "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Bell;Alexander;;;\r\nFN:Alexander Bell\r\n"
                                                     "TEL;TYPE=CELL:+44 20 7946 0000\r\nEND:VCARD\r\n"
                                                     "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Lovelace;Ada;;;\r\nFN:Ada Lovelace\r\n"
                                                     "END:VCARD\r\n";
    // A failed launch returns from SetUp before the router exists; gtest then skips the test body,
    // so no test runs with a null router.
    ASSERT_EQ(fixture.run("launch"), 0) << fixture.errors();
    // Made after the launch because it needs the controller's view to have a superview. The
    // callback finds alert buttons with the same sheet layout that alertButton() reads, so the
    // points the tests aim at and the areas the router checks agree.
    router = std::make_unique<kit::TouchRouter>(kit::Platform::current(), vc().view().superview(),
                                                [](const kit::AlertView& alert, kit::Point p) {
                                                  return sheet::alertButtonAt(sheet::alertLayout(alert), p);
                                                });
  }

  ViewController& vc() { return fixture.vc(); }
  kit::Platform& platform() { return kit::Platform::current(); }
  // Panels lie over one another as subviews, and the last one is in front, so comparing it with a
  // panel tells which screen the user is on.
  kit::View top() { return vc().view().subviews().back(); }

  // A tap at `p`, or a touch from `from` to `to` in a few moves over `seconds`.
  void tap(kit::Point p) {
    router->press(p, now);
    now += 0.05;
    router->release(p, now);
    now += 0.05;
  }
  void tap(const kit::View& v) { tap(v.frameInRoot().center()); }
  // Ten equal steps: a drag of 0.3 s moves every 0.03 s. With `lift` false the finger stays down
  // and `now` stays at the last move, so the test can look at the state in mid-drag and must send
  // the release itself.
  void drag(kit::Point from, kit::Point to, double seconds, bool lift = true) {
    router->press(from, now);
    const int steps = 10;
    for (int i = 1; i <= steps; ++i) {
      now += seconds / steps;
      router->move({from.x + (to.x - from.x) * float(i) / steps, from.y + (to.y - from.y) * float(i) / steps}, now);
    }
    if (!lift) return;
    now += 0.1;  // the finger rests before it lifts: no flick
    router->release(to, now);
  }
  // Lets the animations run out.
  void settle() {
    // 200 ticks of 1/60 s are about 3.3 s of virtual time. The loop does not stop early, so an
    // animation that runs longer would still be going when the checks come.
    for (int i = 0; i < 200; ++i) {
      now += 1.0 / 60;
      router->tick(now);
    }
  }
  // Needs an alert on show, since front() of an empty list is undefined. A wrong index throws from
  // at() instead of giving a stray point.
  kit::Point alertButton(long index) {
    return sheet::alertLayout(platform().alerts().front()).buttons.at(static_cast<std::size_t>(index)).center();
  }
  // Types a name and goes on to the setup panel.
  void toSetup(const std::string& name = "Mum") {
    tap(vc().interface().find("incomingButton"));
    tap(vc().ui.Text);
    router->typeText(name);
    tap(vc().interface().find("nextButton"));
    ASSERT_EQ(top(), vc().ui.next1);
  }

  // Declared before the router so that it is destroyed after it: the router goes while the app it
  // was built on still exists.
  testing_support::HostFixture fixture;
  std::unique_ptr<kit::TouchRouter> router;
  // Only the helpers advance this. A test that passes `now + x` to the router leaves it as it was,
  // which is why the wheel tests add the elapsed time themselves before calling settle().
  double now = 100;
};

TEST_F(TouchRouting, AButtonFiresOnAReleaseInsideAndHighlightsWhileTheFingerIsOnIt) {
  kit::Button incoming = vc().interface().find("incomingButton").as<kit::Button>();
  const kit::Rect f = incoming.frameInRoot();
  router->press(f.center(), now);
  EXPECT_TRUE(incoming.isHighlighted());
  router->move({f.center().x, f.maxY() + 30}, now + 0.1);  // off the button
  EXPECT_FALSE(incoming.isHighlighted());
  router->release({f.center().x, f.maxY() + 30}, now + 0.2);
  EXPECT_NE(top(), vc().ui.Menu) << "a release outside fires nothing";

  // The second touch leaves the button sideways and comes back without lifting. The button still
  // belongs to this touch, so it lights up again and the release 5 points inside its left edge
  // fires it.
  router->press(f.center(), now + 1);
  router->move({f.maxX() + 30, f.center().y}, now + 1.1);
  router->move({f.minX() + 5, f.center().y}, now + 1.2);  // back on it
  EXPECT_TRUE(incoming.isHighlighted());
  router->release({f.minX() + 5, f.center().y}, now + 1.3);
  EXPECT_FALSE(incoming.isHighlighted());
  EXPECT_EQ(top(), vc().ui.Menu);
}

TEST_F(TouchRouting, ATextFieldTakesTheKeyboardOnATapAndReturnEndsEditing) {
  tap(vc().interface().find("incomingButton"));
  kit::TextField field = vc().ui.Text;
  router->typeText("ignored");  // no field has the keyboard yet
  EXPECT_EQ(field.text(), "");
  tap(field);
  EXPECT_TRUE(field.isEditing());
  EXPECT_EQ(router->editingField(), field);
  router->typeText("Zo\xC3\xAB");
  // The newline arrives as a space and does not end editing; only returnKey() does that.
  router->typeText(" Smith\n");
  EXPECT_EQ(field.text(), "Zo\xC3\xAB Smith ");
  // Seven characters go: the space, the five letters of "Smith" and the space that the newline
  // became.
  for (int i = 0; i < 7; ++i) router->backspace();
  EXPECT_EQ(field.text(), "Zo\xC3\xAB");
  router->backspace();  // the whole of the two-byte letter
  EXPECT_EQ(field.text(), "Zo");
  router->returnKey();
  EXPECT_FALSE(field.isEditing());
  EXPECT_FALSE(router->editingField());
  router->typeText("x");
  EXPECT_EQ(field.text(), "Zo");
}

TEST_F(TouchRouting, ATouchElsewhereOrACoveringPanelTakesTheKeyboardAway) {
  tap(vc().interface().find("incomingButton"));
  kit::TextField field = vc().ui.Text;
  tap(field);
  tap(kit::Point{160, 300});  // bare panel
  EXPECT_FALSE(field.isEditing());

  tap(field);
  router->typeText("Mum");
  tap(vc().interface().find("nextButton"));  // the setup panel covers the field
  // The tick comes before the checks, so the test does not demand that the keyboard is gone within
  // the tap itself.
  router->tick(now);
  EXPECT_EQ(top(), vc().ui.next1);
  EXPECT_FALSE(field.isEditing());
  EXPECT_FALSE(router->editingField());
}

TEST_F(TouchRouting, AlertsTakeEveryTouchAndAnswerOnAReleaseOnTheirButton) {
  tap(vc().interface().find("incomingButton"));
  tap(vc().interface().find("nextButton"));  // no name: the name-required alert
  ASSERT_FALSE(platform().alerts().empty());
  EXPECT_EQ(platform().alerts().front().title(), "please enter the Phone number or the Contact name");

  // The button under the alert does not take the touch.
  kit::Button next = vc().interface().find("nextButton").as<kit::Button>();
  // The touch lands on neither alert button nor control: the button beneath stays unlit, and the
  // release does not dismiss the alert either.
  router->press(next.frameInRoot().center(), now);
  EXPECT_FALSE(next.isHighlighted());
  router->release(next.frameInRoot().center(), now + 0.1);
  EXPECT_FALSE(platform().alerts().empty());

  // Pressed on "OK", slid off and released: nothing.
  const kit::Point ok = alertButton(0);
  router->press(ok, now + 1);
  // The index of the alert button under the finger, or -1 once the finger has slid off it. The
  // release acts on that state, so letting go 80 points below leaves the alert open.
  EXPECT_EQ(router->pressedAlertButton(), 0);
  router->move({ok.x, ok.y + 80}, now + 1.1);
  EXPECT_EQ(router->pressedAlertButton(), -1);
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
  // The first alert has to be gone before the next is shown, or the final check for an empty list
  // could not pass.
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
  // The router finds the new alert on this tick and drops the touch. The release that follows is
  // on the button's centre, which would otherwise have opened the menu.
  router->tick(now + 0.1);
  EXPECT_FALSE(incoming.isHighlighted());
  router->release(incoming.frameInRoot().center(), now + 0.2);
  EXPECT_NE(top(), vc().ui.Menu);
  EXPECT_FALSE(platform().alerts().empty());
}

TEST_F(TouchRouting, TheSegmentedControlSelectsOnTouch) {
  toSetup();
  kit::SegmentedControl choose = vc().ui.CHOOSE;
  const kit::Rect f = choose.frameInRoot();
  // Ten points in from the right edge is in the last segment. The selection changes on the press
  // already, unlike a button, which waits for the release.
  router->press({f.maxX() - 10, f.center().y}, now);
  EXPECT_EQ(choose.selectedSegmentIndex(), 1);
  EXPECT_TRUE(choose.isHighlighted()) << "drawn pressed while the finger is on it";
  router->release({f.maxX() - 10, f.center().y}, now + 0.1);
  EXPECT_FALSE(choose.isHighlighted());
  tap(kit::Point{f.minX() + 10, f.center().y});
  EXPECT_EQ(choose.selectedSegmentIndex(), 0);
}

TEST_F(TouchRouting, ATapOnTheRowAboveTheBandTurnsItIntoTheBand) {
  toSetup();
  kit::PickerView wheel = vc().ui.pickerView;
  ASSERT_EQ(wheel.selectedRowInComponent(0), 1);
  const kit::Rect f = wheel.frameInRoot();
  const kit::Rect band = wheel.selectionBand();
  // The band is in the wheel's own coordinates, so the frame's top is added to get a point on the
  // screen. 16 points above the band's edge falls on the neighbouring row.
  tap(kit::Point{f.center().x, f.minY() + band.minY() - 16});
  EXPECT_TRUE(router->animating());
  EXPECT_EQ(vc().ui.picker2.text(), "10 sec") << "the delegate hears of the row when the wheel settles";
  settle();
  EXPECT_FALSE(router->animating());
  EXPECT_EQ(wheel.selectedRowInComponent(0), 0);
  EXPECT_EQ(vc().ui.picker2.text(), "5 sec");
  // And the row below.
  tap(kit::Point{f.center().x, f.minY() + band.maxY() + 16});
  settle();
  EXPECT_EQ(vc().ui.picker2.text(), "10 sec");
}

TEST_F(TouchRouting, TheWheelTurnsWithADragAndSettlesOnTheNearestRow) {
  toSetup();
  kit::PickerView wheel = vc().ui.pickerView;
  const kit::Point c = wheel.frameInRoot().center();
  // An upward drag turns to later rows. From row 1, two row heights and 10 points leave the wheel
  // just past row 3, and the spare 10 points are too few to round on to row 4.
  drag(c, {c.x, c.y - 2 * kit::PickerViewNode::kRowHeight - 10}, 0.6, false);  // two rows and a bit, finger still down
  const auto* node = static_cast<const kit::PickerViewNode*>(wheel.node().get());
  EXPECT_TRUE(node->turning);
  EXPECT_NEAR(node->wheelOffset(0), kit::PickerViewNode::offsetForRow(1) + 2 * kit::PickerViewNode::kRowHeight + 10, 0.5);
  // The release comes 0.2 s after the last move at the same place, so the wheel has no speed left
  // and settles on the nearest row instead of running on.
  router->release({c.x, c.y - 2 * kit::PickerViewNode::kRowHeight - 10}, now + 0.2);
  now += 0.2;
  settle();
  EXPECT_EQ(wheel.selectedRowInComponent(0), 3);
  EXPECT_EQ(vc().ui.picker2.text(), "20 sec");
  EXPECT_FALSE(node->turning);
}

TEST_F(TouchRouting, AFlickTurnsTheWheelFartherThanTheFingerWent) {
  toSetup();
  kit::PickerView wheel = vc().ui.pickerView;
  const kit::Point c = wheel.frameInRoot().center();
  router->press(c, now);
  for (int i = 1; i <= 6; ++i) router->move({c.x, c.y - 10.0f * float(i)}, now + 0.01 * i);  // 1000 points a second
  router->release({c.x, c.y - 60}, now + 0.06);
  now += 0.06;
  settle();
  // The wheel started on row 1, so it must end beyond row 3 although the finger went only 60
  // points. The exact row is left open; the label must simply match whichever row it is.
  EXPECT_GT(wheel.selectedRowInComponent(0), 1 + 2);
  EXPECT_EQ(vc().ui.picker2.text(), wheel.titleForRow(wheel.selectedRowInComponent(0), 0));
}

TEST_F(TouchRouting, TheScrollWheelTurnsTheWheelARowANotch) {
  toSetup();
  kit::PickerView wheel = vc().ui.pickerView;
  const kit::Point c = wheel.frameInRoot().center();
  router->scroll(c, 1, now);
  // No tick comes between the two notches, so the second arrives while the first has yet to turn
  // the wheel. Both count: row 1 becomes row 3.
  router->scroll(c, 1, now + 0.05);
  settle();
  EXPECT_EQ(wheel.selectedRowInComponent(0), 3);
  EXPECT_EQ(vc().ui.picker2.text(), "20 sec");
  router->scroll(c, -0.5f, now);  // half a notch of a touchpad: not yet a row
  settle();
  EXPECT_EQ(wheel.selectedRowInComponent(0), 3);
  router->scroll(c, -10, now);  // past the first row: stops there
  settle();
  EXPECT_EQ(wheel.selectedRowInComponent(0), 0);
  router->scroll(kit::Point{160, 20}, 1, now);  // not over the wheel
  settle();
  EXPECT_EQ(wheel.selectedRowInComponent(0), 0);
}

TEST_F(TouchRouting, TheSlideBarAnswersOnlyWhenLetGoAtItsFarEnd) {
  toSetup("Bob");
  const kit::Rect style = vc().ui.CHOOSE.frameInRoot();
  tap(kit::Point{style.maxX() - 10, style.center().y});  // the slide bar
  tap(vc().interface().find("startButton"));
  // Row 1 of the wheel, "10 sec", was left as it was, so ten seconds on the virtual clock bring
  // the call in.
  ASSERT_EQ(fixture.run("wait 10"), 0);  // the delay picked at start-up
  ASSERT_EQ(top(), vc().ui.In);
  kit::Slider bar = vc().ui.SLIDER;
  const kit::Rect f = bar.frameInRoot();
  const float thumbW = bar.thumbImage().size().width;
  // At value 0 the thumb lies against the left end, so its centre is half its width in. The drags
  // that should move it have to start here, as a touch on the bare track does not take hold of it.
  const kit::Point thumb{f.minX() + thumbW / 2, f.center().y};

  // A touch on the bare track does nothing.
  drag({f.maxX() - 20, f.center().y}, {f.maxX() + 40, f.center().y}, 0.3);
  EXPECT_EQ(bar.value(), 0);

  // Halfway: the thumb follows, nothing is reported until the release, which sends it back.
  drag(thumb, {f.center().x, f.center().y}, 0.3, false);
  EXPECT_GT(bar.value(), 30);
  EXPECT_TRUE(kit::Control::from(bar).isHighlighted());
  // Letting go short of the end puts the value back to 0, the incoming screen stays and `vibr` is
  // still running.
  router->release({f.center().x, f.center().y}, now);
  EXPECT_EQ(bar.value(), 0);
  EXPECT_EQ(top(), vc().ui.In);
  EXPECT_TRUE(vc().vibr.isValid());

  // All the way (and beyond): answered.
  drag(thumb, {f.maxX() + 50, f.center().y + 15}, 0.4);
  EXPECT_EQ(top(), vc().ui.answer);
  EXPECT_FALSE(vc().vibr.isValid());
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
  // Looks Ada up by first name, so the test does not depend on whether the picker keeps the file's
  // order, in which Bell comes first.
  std::size_t ada = picker->people()[0].firstName == std::optional<std::string>("Ada") ? 0 : 1;
  tap(sheet::personRowRect(picker->people(), ada, 0).center());
  EXPECT_FALSE(platform().presentedController());
  EXPECT_EQ(vc().ui.Text.text(), "Ada Lovelace");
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
  // A real PNG has to be in the photos folder before the picker opens, since the picker must list
  // exactly this one.
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 40, 60);
  ASSERT_EQ(cairo_surface_write_to_png(s, (fixture.dir() / "photos" / "beach.png").c_str()), CAIRO_STATUS_SUCCESS);
  cairo_surface_destroy(s);
  toSetup();
  tap(vc().interface().find("backgroundButton"));
  auto picker = std::dynamic_pointer_cast<kit::ImagePickerController>(platform().presentedController());
  ASSERT_TRUE(picker);
  ASSERT_EQ(picker->photos().size(), 1u);
  // The layout gives a place to cell 1 even though only photo 0 exists, so the tap falls on the
  // sheet but on no photo, and the sheet stays open.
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
  // The segmented control was not touched, so this call is answered with the button, not the slide
  // bar.
  tap(vc().ui.ANSWER);
  EXPECT_TRUE(vc().callUnderWay()) << "talking";
  tap(vc().interface().find("endButton"));
  EXPECT_FALSE(vc().callUnderWay()) << "the reminder alone holds nothing off";
}

}  // namespace
