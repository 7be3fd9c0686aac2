// SPDX-License-Identifier: GPL-3.0-or-later
// Images: stretchable images keep their caps and stretch their one-point middle, artwork and photos
// fill their views as their content mode says, and every image of the call screens is staged at its size.
#include <gtest/gtest.h>

#include "RenderTestSupport.h"
#include "platform/toolkit/Button.h"
#include "platform/toolkit/ImageView.h"

namespace {

using namespace rendertest;
using RenderImages = RenderTest;

constexpr std::uint32_t kCapLeft = 0xff0000, kMiddle = 0x00ff00, kCapRight = 0x0000ff;

// 21 x 21 points: columns 0-9 red, column 10 green, 11-20 blue (at the image's own scale).
kit::Image capsImage(float scale) {
  return columnsImage(int(21 * scale), int(21 * scale), scale, [scale](int x, int) {
    const int pt = int(float(x) / scale);
    return pt < 10 ? kCapLeft : pt == 10 ? kMiddle : kCapRight;
  });
}

struct CapsCase {
  float imageScale;
  float screenScale;
};

class RenderCaps : public RenderTest, public ::testing::WithParamInterface<CapsCase> {};

TEST_P(RenderCaps, StretchedImageKeepsItsCapsAndStretchesTheMiddle) {
  const auto [imageScale, screenScale] = GetParam();
  auto button = kit::Button::make(kit::makeRect(20, 100, 260, 21));
  button.setBackgroundImage(capsImage(imageScale).stretchableImageWithLeftCapWidth(10, 0));
  root.addSubview(button);
  Frame f = frame(screenScale);
  const float y = 110;
  // Left cap: the first ten points, unscaled.
  EXPECT_TRUE(isRed(f.at(20.5f, y)));
  EXPECT_TRUE(isRed(f.at(29.4f, y)));
  // The middle column fills all between the caps.
  EXPECT_TRUE(isGreen(f.at(31, y)));
  EXPECT_TRUE(isGreen(f.at(150, y)));
  EXPECT_TRUE(isGreen(f.at(268.5f, y)));
  // Right cap: width - left - 1 = ten points, at the right end.
  EXPECT_TRUE(isBlue(f.at(270.6f, y)));
  EXPECT_TRUE(isBlue(f.at(279.5f, y)));
  EXPECT_TRUE(isWhite(f.at(281, y)));
}

INSTANTIATE_TEST_SUITE_P(Scales, RenderCaps,
                         ::testing::Values(CapsCase{1, 1}, CapsCase{1, 2}, CapsCase{2, 1}, CapsCase{2, 2}),
                         [](const auto& info) {
                           return "image" + std::to_string(int(info.param.imageScale)) + "x_screen" +
                                  std::to_string(int(info.param.screenScale)) + "x";
                         });

TEST_F(RenderImages, TopCapStretchesVertically) {
  // Rows coloured as the columns above: rows 0-9 red, 10 green, 11-20 blue.
  auto img = columnsImage(21, 21, 1, [](int, int y) { return y < 10 ? kCapLeft : y == 10 ? kMiddle : kCapRight; });
  auto view = kit::Button::make(kit::makeRect(100, 100, 21, 200));
  view.setBackgroundImage(img.stretchableImageWithLeftCapWidth(0, 10));
  root.addSubview(view);
  Frame f = frame(2);
  EXPECT_TRUE(isRed(f.at(110, 105)));
  EXPECT_TRUE(isGreen(f.at(110, 200)));
  EXPECT_TRUE(isBlue(f.at(110, 295)));
}

TEST_F(RenderImages, WithoutCapsTheImageIsScaledWhole) {
  auto button = kit::Button::make(kit::makeRect(20, 100, 210, 21));
  button.setBackgroundImage(capsImage(1));
  root.addSubview(button);
  Frame f = frame();
  EXPECT_TRUE(isRed(f.at(100, 110)));  // scaled ten times: the red half reaches far past ten points
  EXPECT_TRUE(isBlue(f.at(140, 110)));
}

TEST_F(RenderImages, CapsWiderThanTheViewShrinkInProportion) {
  auto button = kit::Button::make(kit::makeRect(20, 100, 10, 21));
  button.setBackgroundImage(capsImage(1).stretchableImageWithLeftCapWidth(10, 0));
  root.addSubview(button);
  Frame f = frame(2);
  EXPECT_TRUE(isRed(f.at(21, 110)));
  EXPECT_TRUE(isBlue(f.at(29, 110)));
  EXPECT_TRUE(isWhite(f.at(31, 110)));
}

TEST_F(RenderImages, PhotoFillsItsViewKeepingProportionsAndIsClipped) {
  // A wide photo (red left half, blue right half) in a square view: aspect fill cuts the sides.
  auto photo = columnsImage(400, 100, 1, [](int x, int) { return x < 200 ? kCapLeft : kCapRight; });
  auto view = kit::ImageView::make(kit::makeRect(100, 100, 100, 100));
  view.node()->look.style = "aspect-fill";
  view.setImage(photo);
  root.addSubview(view);
  Frame f = frame();
  EXPECT_TRUE(isRed(f.at(120, 150)));
  EXPECT_TRUE(isBlue(f.at(180, 150)));
  EXPECT_TRUE(isWhite(f.at(95, 150)));
  EXPECT_TRUE(isWhite(f.at(205, 150)));

  view.node()->look.style = "aspect-fit";
  kit::setNeedsDisplay(*view.node());  // a look is the interface file's, set before a view shows; here it changes
  Frame fit = frame();
  EXPECT_TRUE(isWhite(fit.at(150, 110)));  // letterboxed: a quarter of the height is filled
  EXPECT_TRUE(isRed(fit.at(120, 150)));
}

struct StagedImage {
  const char* name;
  float width, height;
};

class RenderStagedImages : public RenderTest, public ::testing::WithParamInterface<StagedImage> {};

TEST_P(RenderStagedImages, IsStagedAtItsSizeInPoints) {
  const auto& c = GetParam();
  kit::Image image = kit::Image::named(c.name);
  ASSERT_TRUE(image) << c.name;
  EXPECT_EQ(image.size().width, c.width) << c.name;
  EXPECT_EQ(image.size().height, c.height) << c.name;
  EXPECT_EQ(image.scale(), 2) << c.name << ": the double-resolution file is staged";
}

INSTANTIATE_TEST_SUITE_P(
    CallScreens, RenderStagedImages,
    ::testing::Values(StagedImage{"AnswerBT", 320, 180}, StagedImage{"TopDown.png", 320, 180},
                      StagedImage{"SildeBT.png", 56, 56}, StagedImage{"nil.png", 21, 21},
                      StagedImage{"Mute_Pressed.png", 21, 21}, StagedImage{"Speakers_Pressed.png", 21, 21},
                      StagedImage{"AnswerButton.png", 72, 72}, StagedImage{"DeclineButton.png", 72, 72},
                      StagedImage{"EndCall.png", 72, 72}, StagedImage{"Mute.png", 36, 36},
                      StagedImage{"Keypad.png", 36, 36}, StagedImage{"Speaker.png", 36, 36},
                      StagedImage{"AddCall.png", 36, 36}, StagedImage{"Video.png", 36, 36},
                      StagedImage{"Contacts.png", 36, 36}, StagedImage{"Wallpaper.png", 320, 480}),
    [](const auto& info) {
      std::string n = info.param.name;
      for (char& ch : n)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return n;
    });

TEST_F(RenderImages, AppIconIsStagedInThreeSizes) {
  for (const auto& [name, side] : {std::pair{"Icon.png", 512}, {"Icon-64.png", 64}, {"Icon-128.png", 128}}) {
    cairo_surface_t* s = cairo_image_surface_create_from_png((std::string(PELLIMORE_RESOURCE_DIR) + "/" + name).c_str());
    EXPECT_EQ(cairo_surface_status(s), CAIRO_STATUS_SUCCESS) << name;
    EXPECT_EQ(cairo_image_surface_get_width(s), side) << name;
    EXPECT_EQ(cairo_image_surface_get_height(s), side) << name;
    cairo_surface_destroy(s);
  }
}

TEST_F(RenderImages, TrackImageIsANearlyClearRoundedPill) {
  // nil.png backs the slider's tracks and the in-call buttons: faint, with round ends.
  auto button = kit::Button::make(kit::makeRect(20, 100, 200, 21));
  button.setBackgroundImage(kit::Image::named("nil.png").stretchableImageWithLeftCapWidth(10, 0));
  root.setBackgroundColor(kit::Color::black());
  root.addSubview(button);
  Frame f = frame(2);
  const int middle = f.at(120, 110).brightness();
  EXPECT_GT(middle, 20);
  EXPECT_LT(middle, 80);
  EXPECT_LT(f.at(20.5f, 100.5f).brightness(), 8);  // the rounded corner leaves the corner clear
}

TEST_F(RenderImages, EachImageIsScaledOnceForTheSizeItIsDrawnAt) {
  // A wide photo, aspect-filled into a square: what shows is scaled once, then copied frame after frame.
  auto view = kit::ImageView::make(kit::makeRect(100, 100, 100, 100));
  view.node()->look.style = "aspect-fill";
  view.setImage(columnsImage(400, 100, 1, [](int x, int) { return x < 200 ? kCapLeft : kCapRight; }));
  root.addSubview(view);
  const Frame first = frame(2);
  EXPECT_EQ(cache.scaledImagePaints(), 1u);
  EXPECT_EQ(frame(2), first) << "the copy looks as the scaled drawing did";
  EXPECT_EQ(cache.scaledImagePaints(), 1u);
  EXPECT_TRUE(isRed(first.at(120, 150)));
  EXPECT_TRUE(isBlue(first.at(180, 150)));
  EXPECT_TRUE(isWhite(first.at(95, 150)));

  // Moved, it is the same picture; resized, it is scaled again. At 1x the photo shows at its own size
  // (400 x 100 pixels over 400 x 100 points): it is drawn from its own pixels, and no copy is made.
  view.setFrame(kit::makeRect(50, 60, 100, 100));
  (void)frame(2);
  EXPECT_EQ(cache.scaledImagePaints(), 1u);
  view.setFrame(kit::makeRect(50, 60, 120, 100));
  (void)frame(2);
  EXPECT_EQ(cache.scaledImagePaints(), 2u);
  const Frame own = frame(1);
  EXPECT_EQ(cache.scaledImagePaints(), 2u);
  EXPECT_TRUE(isRed(own.at(100, 110)));
  EXPECT_TRUE(isBlue(own.at(130, 110)));

  // A new picture is scaled afresh, and the copies of the one it replaced go once it is gone.
  view.setImage(solidImage(40, 40, kMiddle));
  EXPECT_TRUE(isGreen(frame(2).at(100, 100)));
  EXPECT_EQ(cache.scaledImagePaints(), 3u);
  (void)frame(2);
  EXPECT_EQ(cache.scaledImageCount(), 1u);
}

}  // namespace
