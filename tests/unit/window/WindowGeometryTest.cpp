// SPDX-License-Identifier: GPL-3.0-or-later
// The letterbox of the phone screen in a window, the window's first size, and the way back from pixels.
#include <gtest/gtest.h>

#include "host/window/Letterbox.h"

namespace {

struct FitCase {
  int width, height;
  int x, y, w, h;
};

TEST(WindowLetterbox, FitsTheScreenKeepingItsAspect) {
  const FitCase cases[] = {
      {320, 480, 0, 0, 320, 480},     // exactly 1x
      {640, 960, 0, 0, 640, 960},     // exactly 2x
      {1280, 960, 320, 0, 640, 960},  // bars left and right
      {640, 1200, 0, 120, 640, 960},  // bars above and below
      {1920, 1080, 600, 0, 720, 1080},
      {100, 100, 16, 0, 67, 100},
  };
  for (const auto& c : cases) {
    const auto box = window::fitScreen(c.width, c.height);
    EXPECT_EQ(box.x, c.x) << c.width << "x" << c.height;
    EXPECT_EQ(box.y, c.y) << c.width << "x" << c.height;
    EXPECT_EQ(box.width, c.w) << c.width << "x" << c.height;
    EXPECT_EQ(box.height, c.h) << c.width << "x" << c.height;
  }
}

TEST(WindowLetterbox, AnEmptyWindowHasNoScreen) {
  EXPECT_TRUE(window::fitScreen(0, 480).empty());
  EXPECT_TRUE(window::fitScreen(320, -1).empty());
  const kit::Point p = window::fitScreen(0, 0).toScreen(10, 10);
  EXPECT_FALSE(kit::makeRect(0, 0, 320, 480).contains(p));
}

TEST(WindowLetterbox, PixelsMapBackToPointsAndBars) {
  const auto box = window::fitScreen(1280, 960);  // the screen at 2x, 320 pixels of bar on each side
  EXPECT_EQ(box.toScreen(320, 0), (kit::Point{0, 0}));
  EXPECT_EQ(box.toScreen(640, 480), (kit::Point{160, 240}));
  EXPECT_EQ(box.toScreen(960, 960), (kit::Point{320, 480}));
  EXPECT_LT(box.toScreen(100, 100).x, 0);  // on the left bar
  EXPECT_GT(box.toScreen(1200, 100).x, 320);
  const kit::Rect r = box.toOutput(kit::makeRect(20, 130, 280, 44));
  EXPECT_EQ(r, kit::makeRect(360, 260, 560, 88));
}

TEST(WindowLetterbox, OpensAtTwiceTheSizeWhereTheDisplayHoldsIt) {
  EXPECT_EQ(window::windowSizeForScale(1).width, 320);
  EXPECT_EQ(window::windowSizeForScale(2).height, 960);
  EXPECT_EQ(window::defaultScale(1280, 1024), 2);
  EXPECT_EQ(window::defaultScale(1920, 1050), 2);
  EXPECT_EQ(window::defaultScale(1366, 740), 1);  // a small laptop
  EXPECT_EQ(window::defaultScale(360, 720), 1);   // a phone
}

}  // namespace
