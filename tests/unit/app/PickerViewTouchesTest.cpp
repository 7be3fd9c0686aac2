// SPDX-License-Identifier: GPL-3.0-or-later
// The delay wheel: taps, drags, flicks and the scroll wheel turn it and it settles on a row, which its
// delegate hears; and where its wheels, band and rows lie.
#include <gtest/gtest.h>

#include "tests/unit/app/TouchFixture.h"

namespace {

using WheelTouch = touch_test::OnTheScreen;
namespace sheet = render::sheet;

TEST_F(WheelTouch, ATapOnTheRowAboveTheBandTurnsItIntoTheBand) {
  toSetup();
  kit::PickerView wheel = vc().ui.pickerView;
  ASSERT_EQ(wheel.selectedRowInComponent(0), 1);
  const kit::Rect f = wheel.frameInRoot();
  const kit::Rect band = wheel.selectionBand();
  // The band is given in the wheel's own coordinates, so the frame's top is added to get a point
  // on the screen. 16 points above the band falls in the neighbouring row.
  tap(kit::Point{f.center().x, f.minY() + band.minY() - 16});
  EXPECT_TRUE(wheel.node()->nextChangeOnItsOwn(0)) << "it turns by itself";
  // The label still shows the old row while the wheel turns; only settling reports the new one.
  EXPECT_EQ(vc().ui.picker2.text(), "10 sec") << "the delegate hears of the row when the wheel settles";
  settle();
  EXPECT_FALSE(wheel.node()->nextChangeOnItsOwn(0));
  EXPECT_EQ(wheel.selectedRowInComponent(0), 0);
  EXPECT_EQ(vc().ui.picker2.text(), "5 sec");
  // And the row below.
  tap(kit::Point{f.center().x, f.minY() + band.maxY() + 16});
  settle();
  EXPECT_EQ(vc().ui.picker2.text(), "10 sec");
}

TEST_F(WheelTouch, TheWheelTurnsWithADragAndSettlesOnTheNearestRow) {
  toSetup();
  kit::PickerView wheel = vc().ui.pickerView;
  const kit::Point c = wheel.frameInRoot().center();
  // Dragging up moves to later rows. From row 1, two row heights lead to row 3, and the extra 10
  // points are less than half a row, so settling must take them back.
  drag(c, {c.x, c.y - 2 * kit::PickerViewNode::kRowHeight - 10}, 0.6, false);  // two rows and a bit, finger still down
  const auto* node = static_cast<const kit::PickerViewNode*>(wheel.node().get());
  EXPECT_TRUE(node->turning);
  EXPECT_NEAR(node->wheelOffset(0), kit::PickerViewNode::offsetForRow(1) + 2 * kit::PickerViewNode::kRowHeight + 10, 0.5);
  // The finger is let go where it stopped, 0.2 seconds later, so this is a release at rest and not
  // a flick.
  router->release({c.x, c.y - 2 * kit::PickerViewNode::kRowHeight - 10}, now + 0.2);
  now += 0.2;
  settle();
  EXPECT_EQ(wheel.selectedRowInComponent(0), 3);
  EXPECT_EQ(vc().ui.picker2.text(), "20 sec");
  EXPECT_FALSE(node->turning);
}

TEST_F(WheelTouch, AFlickTurnsTheWheelFartherThanTheFingerWent) {
  toSetup();
  kit::PickerView wheel = vc().ui.pickerView;
  const kit::Point c = wheel.frameInRoot().center();
  router->press(c, now);
  // Six moves of 10 points, 10 ms apart, end 60 points from the start. That is less than two rows,
  // so passing row 3 from row 1 takes the speed at release.
  for (int i = 1; i <= 6; ++i) router->move({c.x, c.y - 10.0f * float(i)}, now + 0.01 * i);  // 1000 points a second
  router->release({c.x, c.y - 60}, now + 0.06);
  now += 0.06;
  settle();
  EXPECT_GT(wheel.selectedRowInComponent(0), 1 + 2);
  EXPECT_EQ(vc().ui.picker2.text(), wheel.titleForRow(wheel.selectedRowInComponent(0), 0));
}

TEST_F(WheelTouch, TheScrollWheelTurnsTheWheelARowANotch) {
  toSetup();
  kit::PickerView wheel = vc().ui.pickerView;
  const kit::Point c = wheel.frameInRoot().center();
  router->scroll(c, 1, now);
  // The second notch comes before the wheel has settled from the first, and both must count: row 1
  // becomes row 3.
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

TEST(PickerGeometry, WheelOffsetsAndRowsAgree) {
  using Node = kit::PickerViewNode;
  // With 35 rows the last index is 34; each row must survive the trip to an offset and back.
  for (long row : {0L, 1L, 17L, 34L}) EXPECT_EQ(Node::rowAtOffset(Node::offsetForRow(row), 35), row);
  // An offset goes to the nearest row, so 0.4 of a row height stays on row 0 and 0.6 goes on to
  // row 1. Offsets beyond either end are held to the first or last row, and a wheel with no rows
  // gives 0.
  EXPECT_EQ(Node::rowAtOffset(Node::kRowHeight * 0.4f, 35), 0);
  EXPECT_EQ(Node::rowAtOffset(Node::kRowHeight * 0.6f, 35), 1);
  EXPECT_EQ(Node::rowAtOffset(-500, 35), 0);
  EXPECT_EQ(Node::rowAtOffset(1e6f, 35), 34);
  EXPECT_EQ(Node::rowAtOffset(100, 0), 0);
}

TEST(PickerGeometry, AFlatPickerSpansItsFrameAMetalOneInsetsItsWheels) {
  auto picker = kit::PickerView::make(kit::makeRect(0, 100, 320, 216));
  auto& node = static_cast<kit::PickerViewNode&>(*picker.node());
  // The metal style insets 12 points at the sides and 10 at top and bottom: 320 - 24 = 296 and 216
  // - 20 = 196. Frames are relative to the picker, so its own y of 100 does not appear.
  EXPECT_EQ(node.wheelFrame(0, 1), kit::makeRect(12, 10, 296, 196));
  // Two wheels share the 296 points with a gap of 6, making each 145 wide; the second starts at 12
  // + 145 + 6 = 163. Hence x = 100 hits wheel 0 and x = 200 wheel 1.
  EXPECT_EQ(node.wheelFrame(1, 2).minX(), 12 + (296 - 6) / 2.0f + 6);
  EXPECT_EQ(node.componentAt(100, 2), 0);
  EXPECT_EQ(node.componentAt(200, 2), 1);
  EXPECT_EQ(node.wheelRadius(1), 98);
  EXPECT_EQ(node.selectionBand(), kit::makeRect(0, 86, 320, kit::PickerViewNode::kRowHeight));

  // Setting a background colour turns the picker flat. Insets and gap go, so two wheels take 160
  // points each, and the radius, half the wheel's height, grows from 98 to 108.
  picker.setBackgroundColor(kit::Color::white());
  EXPECT_TRUE(node.isFlat());
  EXPECT_EQ(node.wheelFrame(1, 2), kit::makeRect(160, 0, 160, 216));
  EXPECT_EQ(node.wheelRadius(2), 108);
}

}  // namespace
