// SPDX-License-Identifier: GPL-3.0-or-later
// Controls: a pressed button darkens, the slider's thumb follows its value over its tracks, the activity
// indicator spins only while animating, the segmented control fills its selected segment, and the
// picker wheel shows its selected row in the band.
#include <gtest/gtest.h>

#include <string>

#include "RenderTestSupport.h"
#include "platform/toolkit/ActivityIndicator.h"
#include "platform/toolkit/BannerView.h"
#include "platform/toolkit/Button.h"
#include "platform/toolkit/PickerView.h"
#include "platform/toolkit/SegmentedControl.h"
#include "platform/toolkit/Slider.h"
#include "render/AlertLayout.h"

namespace {

using namespace rendertest;
using RenderControls = RenderTest;

// The same rectangle is averaged before and after the press, so the expected drop of at least a
// fifth is relative to the button's own drawing and needs no fixed colour value.
TEST_F(RenderControls, PressedButtonWithoutAHighlightedImageIsDrawnDarker) {
  const kit::Rect r = kit::makeRect(40, 40, 130, 52);
  auto button = kit::Button::make(r);
  button.setBackgroundImage(solidImage(130, 52, 0x40c040));
  root.addSubview(button);
  const double normal = frame().meanBrightness(r);

  // The copy is a handle on the same control: highlighting through it must change the button
  // already placed in root, which is why the next frame is drawn without adding anything.
  kit::Control control = button;
  control.setHighlighted(true);
  const double pressed = frame().meanBrightness(r);
  EXPECT_LT(pressed, normal * 0.8);
  EXPECT_TRUE(isWhite(frame().at(30, 30)));  // only the button darkens
}

// Pure red and pure blue are used because a darkened red would still not pass as blue, so the
// second check tells a replaced image from a merely dimmed one.
TEST_F(RenderControls, HighlightedImageReplacesTheNormalOneWhilePressed) {
  const kit::Rect r = kit::makeRect(40, 40, 130, 52);
  auto button = kit::Button::make(r);
  button.setBackgroundImage(solidImage(130, 52, 0xff0000));
  button.setBackgroundImage(solidImage(130, 52, 0x0000ff), kit::ControlState::Highlighted);
  root.addSubview(button);
  EXPECT_TRUE(isRed(frame().at(100, 60)));
  button.setHighlighted(true);
  EXPECT_TRUE(isBlue(frame().at(100, 60)));
}

TEST_F(RenderControls, ButtonIconSitsAboveItsTitle) {
  auto button = kit::Button::make(kit::makeRect(100, 100, 88, 88));
  button.setImage(solidImage(36, 36, 0xff0000));
  button.setTitle("mute");
  button.node()->look.textColor = kit::Color::black();
  root.addSubview(button);
  Frame f = frame();
  // Column 144 is the button's horizontal middle, 100 + 88 / 2. The scan keeps the last red row it
  // meets, and with no red at all iconBottom stays 0, so the assertion stops the test before
  // rectangles are built from it.
  int iconBottom = 0;
  for (int y = 100; y < 188; ++y)
    if (isRed(f.px(144, y))) iconBottom = y;
  ASSERT_GT(iconBottom, 100);
  // The icon is 36 rows high, so these two rectangles leave it out. With iconBottom at 145 the
  // icon fills rows 110 to 145; the upper one starts at 100 and is 9 high, the lower one starts at
  // 146 and is 42 high, ending at the button's bottom edge, 188.
  const int textAbove = f.darkIn(kit::makeRect(100, 100, 88, float(iconBottom - 100 - 36)), 100);
  const int textBelow = f.darkIn(kit::makeRect(100, float(iconBottom + 1), 88, float(188 - iconBottom - 1)), 100);
  EXPECT_EQ(textAbove, 0);
  EXPECT_GT(textBelow, 10);
}

// The samples fit a 64-point thumb that stays inside the slider's span of 20 to 300: it covers 20
// to 84 at value 0, 128 to 192 at 50 and 236 to 300 at 100. All but the last are taken at y 430,
// the middle of the frame.
TEST_F(RenderControls, SliderThumbFollowsTheValueBetweenItsTracks) {
  auto slider = kit::Slider::make(kit::makeRect(20, 405, 280, 50));
  slider.setThumbImage(solidImage(64, 44, 0x00ff00));
  slider.setMinimumTrackImage(solidImage(21, 21, 0xff0000).stretchableImageWithLeftCapWidth(10, 0));
  slider.setMaximumTrackImage(solidImage(21, 21, 0x0000ff).stretchableImageWithLeftCapWidth(10, 0));
  // The range is widened before any value is set, so that 50 means half way and 100 the far end.
  slider.setMaximumValue(100);
  root.addSubview(slider);
  const float y = 430;

  slider.setValue(0);
  Frame atStart = frame();
  EXPECT_TRUE(isGreen(atStart.at(22, y)));
  EXPECT_TRUE(isBlue(atStart.at(200, y)));
  EXPECT_TRUE(isBlue(atStart.at(298, y)));

  slider.setValue(50);
  Frame middle = frame();
  EXPECT_TRUE(isRed(middle.at(40, y)));   // minimum track left of the thumb
  EXPECT_TRUE(isGreen(middle.at(160, y)));
  EXPECT_TRUE(isBlue(middle.at(280, y)));  // maximum track right of it

  slider.setValue(100);
  Frame atEnd = frame();
  EXPECT_TRUE(isGreen(atEnd.at(298, y)));
  EXPECT_TRUE(isRed(atEnd.at(100, y)));
  // A 21-point track centred on 430 begins near 419, so 410 lies above it, and x 150 is well left
  // of the thumb. A track stretched to the 50-point frame would colour this point.
  EXPECT_TRUE(isWhite(atEnd.at(150, 410)));  // the tracks keep their own height
}

// With no images set, the slider must fall back on drawing of its own, and that drawing must stay
// within its frame.
TEST_F(RenderControls, PlainSliderDrawsATrackAndAThumb) {
  const kit::Rect r = kit::makeRect(20, 100, 280, 23);
  auto slider = kit::Slider::make(r);
  root.addSubview(slider);
  EXPECT_GT(frame().darkIn(r, 200), 50);
  EXPECT_EQ(frame().darkOutside(r, 200), 0);
}

TEST_F(RenderControls, ActivityIndicatorSpinsOnlyWhileAnimating) {
  const kit::Rect r = kit::makeRect(141, 200, 37, 37);
  auto spinner = kit::ActivityIndicatorView::make(r);
  spinner.node()->look.textColor = kit::Color::black();
  root.addSubview(spinner);
  EXPECT_EQ(frame().darkIn(r, 250), 0);  // stopped: hidden

  spinner.startAnimating();
  // The clock is set by hand, so the frames compared below do not depend on how fast the test
  // runs.
  scene.time = 0;
  Frame first = frame();
  EXPECT_GT(first.darkIn(r), 20);
  EXPECT_EQ(first.darkOutside(r, 250), 0);
  scene.time = 0.25;
  // Whole frames are compared. A spinner that advanced with each frame drawn, not with the scene's
  // time, could differ here too, but would not be sure to match the first frame again at 1.0.
  EXPECT_NE(frame(), first);
  scene.time = 1.0;
  EXPECT_EQ(frame(), first);  // one turn a second

  spinner.stopAnimating();
  EXPECT_EQ(frame().darkIn(r, 250), 0);
}

TEST_F(RenderControls, SegmentedControlFillsOnlyTheSelectedSegment) {
  const kit::Rect r = kit::makeRect(20, 100, 280, 29);
  auto segments = kit::SegmentedControl::make(r, {"Buttons", "Slide"});
  root.addSubview(segments);
  // Both samples sit in a thin strip near the top and the outer ends, away from the middle of each
  // 140-point segment, so that the titles do not affect their brightness.
  const kit::Rect left = kit::makeRect(25, 103, 20, 5), right = kit::makeRect(275, 103, 20, 5);
  Frame none = frame();
  EXPECT_GT(none.meanBrightness(left), 240);
  EXPECT_GT(none.meanBrightness(right), 240);
  segments.setSelectedSegmentIndex(1);
  Frame second = frame();
  EXPECT_GT(second.meanBrightness(left), 240);
  EXPECT_LT(second.meanBrightness(right), 160);
}

// The first frame shows that an unloaded banner leaves the background alone even though it is
// already in root. The second is drawn straight after the request, with no wait between.
TEST_F(RenderControls, BannerShowsOnlyAfterItsRequestLoaded) {
  const kit::Rect r = kit::makeRect(0, 430, 320, 50);
  auto banner = kit::BannerView::make(r);
  root.addSubview(banner);
  EXPECT_TRUE(isWhite(frame().at(160, 455)));
  banner.loadRequest(kit::BannerRequest::request());
  Frame f = frame();
  EXPECT_FALSE(isWhite(f.at(160, 455)));
  EXPECT_EQ(f.darkOutside(r, 250), 0);
}

// One object serves as both data source and delegate. Since 34 of its 35 titles are empty, dark
// pixels in the band can be put down to row 7.
struct Rows final : kit::PickerViewDataSource, kit::PickerViewDelegate {
  long numberOfComponentsInPickerView(kit::PickerView&) override { return 1; }
  long pickerView_numberOfRowsInComponent(kit::PickerView&, long) override { return 35; }
  std::string pickerView_titleForRow_forComponent(kit::PickerView&, long row, long) override {
    return row == 7 ? "WWWWWWWWWW" : "";  // one row only, so its place can be seen
  }
  void pickerView_didSelectRow_inComponent(kit::PickerView&, long, long) override {}
};

TEST_F(RenderControls, PickerDrawsTheSelectedRowInTheBand) {
  Rows rows;
  const kit::Rect r = kit::makeRect(0, 100, 320, 216);
  auto picker = kit::PickerView::make(r);
  picker.setDataSource(&rows);
  picker.setDelegate(&rows);
  root.addSubview(picker);
  const kit::Rect band = picker.selectionBand();
  // The band is given in the picker's own coordinates, so the picker's top is added. Taking 4
  // points off the top and bottom keeps the band's edges out of the count.
  const kit::Rect bandOnScreen = kit::makeRect(40, r.minY() + band.minY() + 4, 240, band.size.height - 8);

  picker.selectRow(7, 0, false);
  EXPECT_GT(frame().darkIn(bandOnScreen, 110), 100);
  picker.selectRow(20, 0, false);  // row 7 far off the wheel
  // The selected row 20 has an empty title, so this also shows that the band itself adds no pixel
  // under the limit of 110.
  EXPECT_EQ(frame().darkIn(bandOnScreen, 110), 0);

  // A wheel being turned is drawn at the finger's offset instead: dragged down by 13 rows, row 7 is under
  // the band while row 20 stays selected.
  auto& node = static_cast<kit::PickerViewNode&>(*picker.node());
  const kit::Point at = bandOnScreen.center();
  // The second point is the first less the picker's origin, the same place as seen from inside the
  // view. The touch must be accepted, or the move that follows would prove nothing.
  ASSERT_TRUE(node.touchBegan(kit::Touch{at, {at.x - r.minX(), at.y - r.minY()}, at, 0}));
  // Dragging down lowers the offset by the distance moved: offset(20) - (offset(20) - offset(7))
  // leaves offset(7), which is what the wheel must report after the move.
  const float rows13 = kit::PickerViewNode::offsetForRow(20) - kit::PickerViewNode::offsetForRow(7);
  node.touchMoved(kit::Touch{{at.x, at.y + rows13}, {}, at, 0.1, true, true});
  ASSERT_FLOAT_EQ(node.wheelOffset(0), kit::PickerViewNode::offsetForRow(7));
  EXPECT_GT(frame().darkIn(bandOnScreen, 110), 100);
  // The touch is never ended here, so the picture follows the finger while the selection remains
  // the one made by selectRow.
  EXPECT_EQ(picker.selectedRowInComponent(0), 20);
}

}  // namespace
