// SPDX-License-Identifier: GPL-3.0-or-later
// How large the window opens on each kind of display.
#include <gtest/gtest.h>

#include "host/window/WindowPlacement.h"

namespace {

using window::DisplayInfo;
using window::placeWindow;

// The decorations' height comes off the usable height: 992 - 37 leaves 955 rows, too few for the
// 960 of 2x, so that window opens at 320 x 480.
TEST(WindowPlacement, TheLargestScaleThatFitsTheUsableArea) {
  struct Case {
    const char* what;
    DisplayInfo display;
    int decorations;
    int width, height;
  };
  // The display's own scale counts where it is above 2 and fits: 2.5 gives 800 x 1200, but at 1.5
  // the window still opens at 2x. A portrait display 600 wide is filled in width, 600 / 320 * 480
  // = 900 rows; one 400 wide is filled both ways, 1200 - 30 = 1170 rows.
  const Case cases[] = {
      {"a 1280 x 1024 screen without a window manager", {1280, 1024, 1, false}, 0, 640, 960},
      {"a 1280 x 1024 screen with a panel and a title bar", {1280, 992, 1, false}, 37, 320, 480},
      {"a 1920 x 1080 screen", {1920, 1050, 1, false}, 30, 640, 960},
      {"a 1366 x 768 laptop", {1366, 740, 1, false}, 30, 320, 480},
      {"a 4K screen at 1.5", {2560, 1400, 1.5f, false}, 30, 640, 960},
      {"a 4K screen at 2.5", {3840, 2100, 2.5f, false}, 30, 800, 1200},
      {"the display's own scale too large for it", {1600, 900, 3, false}, 30, 320, 480},
      {"smaller than 1x: filled, the screen 320 points wide", {300, 400, 1, false}, 30, 300, 370},
      {"a phone in portrait, 360 x 720: the display is the screen", {360, 720, 2, true}, 30, 360, 720},
      {"a phone at 2.5, 432 x 936", {432, 936, 2.5f, true}, 30, 432, 936},
      {"a narrow portrait monitor", {600, 1000, 1, false}, 30, 600, 900},
      {"a portrait display as narrow as a phone's: filled", {400, 1200, 1, false}, 30, 400, 1170},
      {"a phone's display without touch", {360, 720, 2, false}, 30, 360, 690},
      {"a wide portrait monitor: the scales again", {1080, 1900, 1, false}, 30, 640, 960},
      {"no display bounds", {0, 0, 1, false}, 30, 320, 480},
  };
  for (const Case& c : cases) {
    // A scale of 0 means none was asked for, so the display alone decides.
    const auto p = placeWindow(c.display, 0, false, c.decorations);
    EXPECT_EQ(p.width, c.width) << c.what;
    EXPECT_EQ(p.height, c.height) << c.what;
  }
}

TEST(WindowPlacement, FullscreenOnAPhoneOrWhenAskedAndTheAskedScaleWins) {
  EXPECT_TRUE(placeWindow({360, 720, 2, true}, 0, false, 30).fullscreen) << "portrait with touch: a phone";
  EXPECT_FALSE(placeWindow({360, 720, 1, false}, 0, false, 30).fullscreen) << "portrait without touch";
  EXPECT_FALSE(placeWindow({1920, 1080, 1, true}, 0, false, 30).fullscreen) << "a touch laptop";
  EXPECT_TRUE(placeWindow({1920, 1080, 1, false}, 0, true, 30).fullscreen);
  // 2 * 320 = 640 is wider than this display: an asked scale is not cut down to fit.
  const auto asked = placeWindow({360, 720, 2, true}, 2, false, 30);
  EXPECT_EQ(asked.width, 640);
  EXPECT_FALSE(asked.fullscreen) << "a scale asked for means a window";
  // Unasked, this display gets 2x and 960 rows, so 480 shows that the asked 1 was obeyed.
  EXPECT_EQ(placeWindow({1280, 1024, 1, false}, 1, false, 0).height, 480);
}

// The phone screen the window shows: on a phone the display in points (a point a logical pixel, fewer on a
// display narrower than 320), elsewhere the screen asked for (else 320 x 480) at the units a point chosen.
TEST(WindowPlacement, ThePhoneScreenInPoints) {
  struct Case {
    const char* what;
    DisplayInfo display;
    int askedScale;
    std::optional<kit::Size> asked;
    kit::Size screen;
    float zoom;
  };
  // A phone 300 wide has a zoom of 300 / 320 = 0.9375, so its 640 rows hold 682.67 points. A 412 x
  // 915 screen on a 360 x 720 phone takes the smaller ratio, 720 / 915 = 0.787 against 360 / 412 =
  // 0.874. On the desktop 720 points at 2x would need 1440 rows, so the zoom is 1 unless a scale
  // is asked for.
  const Case cases[] = {
      {"a phone", {360, 720, 2, true}, 0, {}, {360, 720}, 1},
      {"a phone at 2.5", {432, 936, 2.5f, true}, 0, {}, {432, 936}, 1},
      {"a phone narrower than the layout", {300, 640, 3, true}, 0, {}, {320, 640 * 320.0f / 300}, 300 / 320.0f},
      {"a desktop at 2x", {1920, 1050, 1, false}, 0, {}, {320, 480}, 2},
      {"a desktop, a phone's screen asked for", {1920, 1050, 1, false}, 0, kit::Size{360, 720}, {360, 720}, 1},
      {"a scale and a screen asked for", {1920, 1050, 1, false}, 2, kit::Size{360, 720}, {360, 720}, 2},
      {"a phone, a screen asked for", {360, 720, 2, true}, 0, kit::Size{412, 915}, {412, 915}, 720 / 915.0f},
  };
  for (const Case& c : cases) {
    const auto p = placeWindow(c.display, c.askedScale, false, 30, c.asked);
    EXPECT_NEAR(p.zoom, c.zoom, 1e-4) << c.what;
    // Half a point of slack, since a height such as 682.67 is not a whole number.
    EXPECT_NEAR(p.screen().width, c.screen.width, 0.5) << c.what;
    EXPECT_NEAR(p.screen().height, c.screen.height, 0.5) << c.what;
  }
}

}  // namespace
