// SPDX-License-Identifier: GPL-3.0-or-later
// What reaches the window: a frame is drawn into memory and only what changed goes on; a frame that shows
// nothing new is not presented, and a shake moves the last frame without drawing anything. SDL's dummy
// video driver stands in for a display (its window has real pixels behind a software renderer).
#include "host/window/SdlScreen.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <memory>
#include <string>
#include <vector>

#include "host/window/FrameDamage.h"
#include "tests/support/Results.h"

namespace {

class SdlScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ::setenv("SDL_VIDEODRIVER", "dummy", 1);
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    auto opened = window::SdlScreen::open(window::ScreenOptions{1, false, {}});
    ASSERT_TRUE(opened) << testsupport::reasonOf(opened);
    screen = std::move(*opened);
  }
  void TearDown() override {
    screen.reset();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    ::unsetenv("SDL_VIDEODRIVER");
  }

  // A black screen with a white square at (x, y) points, 10 on a side; counts the times it is painted.
  window::SdlScreen::Painting square(float x, float y) {
    return [this, x, y](cairo_t* cr, float scale) {
      ++paints;
      cairo_scale(cr, scale, scale);
      cairo_set_source_rgb(cr, 0, 0, 0);
      cairo_paint(cr);
      cairo_set_source_rgb(cr, 1, 1, 1);
      cairo_rectangle(cr, x, y, 10, 10);
      cairo_fill(cr);
    };
  }

  bool present(const window::SdlScreen::Painting& paint, kit::Point shift = {}) {
    const auto presented = screen->present(paint, shift);
    EXPECT_TRUE(presented) << testsupport::reasonOf(presented);
    return presented.has_value();
  }

  std::unique_ptr<window::SdlScreen> screen;
  int paints = 0;
};

TEST_F(SdlScreenTest, AnUnchangedFrameIsNotPresented) {
  present(square(20, 20));
  EXPECT_EQ(screen->framesPresented(), 1);
  present(square(20, 20));
  EXPECT_EQ(screen->framesDrawn(), 2);
  EXPECT_EQ(screen->framesPresented(), 1) << "the same pixels are on the screen already";
  EXPECT_EQ(screen->lastDamage().w, 0);

  // Only the part that changed goes to the texture: the square's old place and its new one.
  present(square(40, 20));
  EXPECT_EQ(screen->framesPresented(), 2);
  const SDL_Rect damage = screen->lastDamage();
  EXPECT_EQ(damage.x, 20);
  EXPECT_EQ(damage.y, 20);
  EXPECT_EQ(damage.w, 30);
  EXPECT_EQ(damage.h, 10);

  // Once the window has lost its pixels, the same frame is put on the screen again.
  screen->invalidate();
  present(square(40, 20));
  EXPECT_EQ(screen->framesPresented(), 3);
}

TEST_F(SdlScreenTest, AShakeFrameIssuesNoDrawing) {
  EXPECT_EQ(screen->reshow({5, 0}).value_or(true), false) << "nothing drawn yet: a frame must be drawn";
  present(square(20, 20));
  const int painted = paints;
  for (float dx : {5.0f, -4.0f, 3.0f, 0.0f}) {
    const auto shown = screen->reshow({dx, 0});
    EXPECT_TRUE(shown.value_or(false)) << testsupport::reasonOf(shown);
  }
  EXPECT_EQ(paints, painted);
  EXPECT_EQ(screen->framesDrawn(), 1);
  EXPECT_EQ(screen->framesPresented(), 5);
  EXPECT_TRUE(screen->reshow({0, 0}).value_or(false));
  EXPECT_EQ(screen->framesPresented(), 5) << "already shown unmoved";

  // A drawn frame moved as the shake asks is presented though its pixels are the same.
  present(square(20, 20), {3, 0});
  EXPECT_EQ(screen->framesPresented(), 6);
}

// A frame drawn before the window was there is shown as it is: it becomes the window's frame, not a copy,
// and what is drawn after it draws over it. One of another size than the window's is drawn anew instead.
TEST_F(SdlScreenTest, AFrameDrawnAheadBecomesTheWindowsFrame) {
  struct Case {
    const char* what;
    int width, height;
    cairo_format_t format;
    bool adopted;
  };
  const kit::Size screenPoints = screen->screen();
  const int width = int(screenPoints.width), height = int(screenPoints.height);
  for (const Case& c : {Case{"drawn at the window's size", width, height, CAIRO_FORMAT_RGB24, true},
                        Case{"drawn at another size", width / 2, height, CAIRO_FORMAT_RGB24, false},
                        Case{"drawn with alpha", width, height, CAIRO_FORMAT_ARGB32, false}}) {
    SCOPED_TRACE(c.what);
    screen = nullptr;
    auto opened = window::SdlScreen::open(window::ScreenOptions{1, false, {}});
    ASSERT_TRUE(opened) << testsupport::reasonOf(opened);
    screen = std::move(*opened);
    paints = 0;
    render::Surface ahead(cairo_image_surface_create(c.format, c.width, c.height));
    cairo_t* cr = cairo_create(ahead.get());
    square(20, 20)(cr, 1);
    cairo_destroy(cr);
    cairo_surface_t* drawn = ahead.get();
    const auto presented = screen->presentDrawn(std::move(ahead), square(20, 20), {});
    ASSERT_TRUE(presented) << testsupport::reasonOf(presented);
    EXPECT_EQ(screen->frame() == drawn, c.adopted);
    EXPECT_EQ(paints, c.adopted ? 1 : 2) << "painted ahead, and drawn anew only when it does not fit";
    EXPECT_EQ(screen->framesPresented(), 1);
    // The same picture drawn next changes nothing on the screen; a moved square does.
    present(square(20, 20));
    EXPECT_EQ(screen->framesPresented(), 1);
    present(square(40, 20));
    EXPECT_EQ(screen->framesPresented(), 2);
    EXPECT_EQ(screen->lastDamage().x, 20);
    EXPECT_EQ(screen->lastDamage().w, 30);
  }
}

TEST(FrameDamage, IsTheSmallestRectangleHoldingEveryChangedPixel) {
  // Wide enough for several runs of pixels compared at once and a few pixels past the last run.
  constexpr int kW = 37, kH = 6, kStride = kW * 4 + 8;  // rows padded, as a surface's may be
  struct Case {
    const char* what;
    std::vector<std::pair<int, int>> changed;  // pixels (x, y) that differ
    window::PixelRect expected;
  } cases[] = {
      {"nothing", {}, {}},
      {"one pixel", {{3, 2}}, {3, 2, 1, 1}},
      {"two corners", {{0, 0}, {kW - 1, kH - 1}}, {0, 0, kW, kH}},
      {"a column", {{5, 1}, {5, 4}}, {5, 1, 1, 4}},
      {"spread over rows", {{6, 1}, {2, 3}}, {2, 1, 5, 3}},
      {"past the last whole run", {{35, 2}}, {35, 2, 1, 1}},
      {"the last pixel of a run and the first of the next", {{7, 0}, {8, 5}}, {7, 0, 2, 6}},
      {"narrowed further on a later row, from both sides", {{20, 1}, {30, 2}, {9, 3}, {33, 4}}, {9, 1, 25, 4}},
      {"a wide strip with its middle changed", {{4, 2}, {31, 2}, {17, 3}}, {4, 2, 28, 2}},
  };
  for (const auto& c : cases) {
    std::vector<unsigned char> before(kStride * kH, 0x11), after(before);
    for (const auto& [x, y] : c.changed) after[static_cast<std::size_t>(y * kStride + x * 4 + 1)] ^= 0xFF;
    // Padding between rows is not picture: a difference there is none.
    after[kW * 4 + 2] ^= 0xFF;
    EXPECT_EQ(window::changedRect(before.data(), after.data(), kW, kH, kStride), c.expected) << c.what;
  }
}

}  // namespace
