// How large the window opens on each kind of display.
#include <gtest/gtest.h>

#include "host/window/WindowPlacement.h"

namespace {

using window::DisplayInfo;
using window::placeWindow;

TEST(WindowPlacement, TheLargestScaleThatFitsTheUsableArea) {
  struct Case {
    const char* what;
    DisplayInfo display;
    int decorations;
    int width, height;
  };
  const Case cases[] = {
      {"a 1280 x 1024 screen without a window manager", {1280, 1024, 1, false}, 0, 640, 960},
      {"a 1280 x 1024 screen with a panel and a title bar", {1280, 992, 1, false}, 37, 320, 480},
      {"a 1920 x 1080 screen", {1920, 1050, 1, false}, 30, 640, 960},
      {"a 1366 x 768 laptop", {1366, 740, 1, false}, 30, 320, 480},
      {"a 4K screen at 1.5", {2560, 1400, 1.5f, false}, 30, 640, 960},
      {"a 4K screen at 2.5", {3840, 2100, 2.5f, false}, 30, 800, 1200},
      {"the display's own scale too large for it", {1600, 900, 3, false}, 30, 320, 480},
      {"smaller than 1x", {300, 400, 1, false}, 30, 247, 370},
      {"a phone in portrait, 360 x 720", {360, 720, 2, true}, 30, 360, 540},
      {"a narrow portrait monitor", {600, 1000, 1, false}, 30, 600, 900},
      {"a tall narrow portrait monitor", {400, 1200, 1, false}, 30, 400, 600},
      {"a wide portrait monitor: the scales again", {1080, 1900, 1, false}, 30, 640, 960},
      {"no display bounds", {0, 0, 1, false}, 30, 320, 480},
  };
  for (const Case& c : cases) {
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
  const auto asked = placeWindow({360, 720, 2, true}, 2, false, 30);
  EXPECT_EQ(asked.width, 640);
  EXPECT_FALSE(asked.fullscreen) << "a scale asked for means a window";
  EXPECT_EQ(placeWindow({1280, 1024, 1, false}, 1, false, 0).height, 480);
}

}  // namespace
