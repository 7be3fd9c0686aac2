// SPDX-License-Identifier: GPL-3.0-or-later
// The photo grid in a real window: once the picker is open nothing more is sent to the window, and the
// thumbnails, made apart from its loop, still come in and the grid ends up as the headless host's
// snapshot of it (which waits for every thumbnail).
#include <cairo.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "tests/e2e/support/CallDriver.h"

namespace {

namespace fs = std::filesystem;
using namespace e2e;

constexpr Spot kBackgroundButton{225, 307};  // resources/ViewController.xml

// Eight photos of a phone's shape, each its own colour, big enough that decoding them takes a while.
void writeAlbum(const fs::path& dir) {
  fs::create_directories(dir);
  for (int i = 0; i < 8; ++i) {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 1600, 1200);
    cairo_t* cr = cairo_create(s);
    cairo_set_source_rgb(cr, (i & 1) ? 0.9 : 0.2, (i & 2) ? 0.8 : 0.3, (i & 4) ? 0.7 : 0.1);
    cairo_paint(cr);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_arc(cr, 800, 600, 100.0 + 40 * i, 0, 6.2832);
    cairo_fill(cr);
    cairo_destroy(cr);
    ASSERT_EQ(cairo_surface_write_to_png(s, (dir / ("IMG_" + std::to_string(1000 + i) + ".png")).c_str()),
              CAIRO_STATUS_SUCCESS);
    cairo_surface_destroy(s);
  }
}

TEST(WindowPhotoGrid, ThumbnailsComeInWithNothingMoreSentToTheWindow) {
  std::string why;
  bool missing = false;
  auto x = XServer::start(why, missing);
  if (missing) GTEST_SKIP() << why;
  ASSERT_TRUE(x) << why;
  for (const char* tool : {"xdotool", "import"}) ASSERT_FALSE(findProgram(tool).empty()) << tool << " is not installed";
  const fs::path dir = fs::temp_directory_path() / ("pellimore-e2e-grid-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  {
    CallDriver driver(PELLIMORE_BINARY, *x, dir);
    ASSERT_TRUE(driver.prepare(0, why)) << why;
    writeAlbum(dir / "photos");
    ASSERT_TRUE(driver.snapshot("grid", "tap incomingButton\ntype Text \"Mum\"\ntap nextButton\ntap backgroundButton\n", why))
        << why;
    ASSERT_TRUE(driver.launch({{"SDL_AUDIODRIVER", "dummy"}}, why)) << why;
    ASSERT_TRUE(driver.tap(kIncomingButton));
    ASSERT_TRUE(driver.waitFor("menu", kWholeScreen, milliseconds(5000))) << "the menu panel did not come";
    ASSERT_TRUE(driver.tap(kNameField));
    ASSERT_TRUE(driver.type("Mum"));
    ASSERT_TRUE(driver.tap(kNextButton));
    ASSERT_TRUE(driver.waitFor("setup", kWholeScreen, milliseconds(5000))) << "the setup panel did not come";
    ASSERT_TRUE(driver.tap(kBackgroundButton));
    EXPECT_TRUE(driver.waitFor("grid", kWholeScreen, milliseconds(10000)))
        << "the grid never showed its thumbnails (see mismatch-grid.png)\n" << driver.appOutput();
  }
  if (!::testing::Test::HasFailure()) fs::remove_all(dir);
}

}  // namespace
