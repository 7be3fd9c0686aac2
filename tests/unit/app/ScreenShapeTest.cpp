// SPDX-License-Identifier: GPL-3.0-or-later
// The app on screens of every shape a phone has: the main screen and every panel take the screen's size
// and lay themselves out for it, no view leaves the screen or lies over another it should not, and the
// banner keeps the frame it was given when the view loaded.
#include <cairo.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

#include "platform/toolkit/ImageView.h"
#include "platform/toolkit/Label.h"
#include "platform/toolkit/Platform.h"
#include "platform/toolkit/StatusBar.h"
#include "render/AlertLayout.h"
#include "tests/unit/app/HostFixture.h"

namespace {

using testing_support::HostFixture;

// The default window, and portrait phones from 9:16 to past 9:20 (a 720 x 1440 display at 2x, a
// 1080 x 2400 one at 3x, a 1080 x 2340 one at 2.625).
const kit::Size kScreens[] = {{320, 480}, {360, 640}, {360, 720}, {360, 800}, {412, 915}, {430, 932}};

std::string named(kit::Size s) { return std::to_string(int(s.width)) + "x" + std::to_string(int(s.height)); }

// What a view shows that another must not cover: text, a control, a picture that is not a backdrop.
// Backdrops (a wallpaper, a shade, a band the width of the screen behind the controls) lie under the rest.
bool isContent(const kit::View& v) {
  if (v.node()->isPanel || v.node()->isRoot) return false;
  if (v.kind() == kit::ViewKind::View) return false;
  if (v.kind() == kit::ViewKind::ImageView) return v.frameInRoot().size.width < kit::screenBounds().size.width;
  return true;
}

// A caption drawn in a control (the slide bar's words in its track) is meant to lie on it.
bool isCaptionIn(const kit::View& caption, const kit::View& control) {
  if (caption.kind() != kit::ViewKind::Label || caption.node()->userInteractionEnabled) return false;
  if (!kit::Control::from(control)) return false;
  const kit::Rect c = caption.frameInRoot(), r = control.frameInRoot();
  return c.minX() >= r.minX() - 0.5f && c.maxX() <= r.maxX() + 0.5f && r.contains(c.center());
}

bool overlap(const kit::Rect& a, const kit::Rect& b) {
  constexpr float kTouching = 0.5f;  // edges that meet do not overlap
  return a.minX() < b.maxX() - kTouching && b.minX() < a.maxX() - kTouching && a.minY() < b.maxY() - kTouching &&
         b.minY() < a.maxY() - kTouching;
}

void collect(const kit::View& v, std::vector<kit::View>& out) {
  if (v.isHidden()) return;
  out.push_back(v);
  for (const auto& s : v.subviews()) collect(s, out);
}

// The faults of the screen as it stands, one line each; `barHeight` is the status bar's over the top.
std::vector<std::string> layoutFaults(const kit::View& top, const std::string& where, float barHeight = 0) {
  std::vector<std::string> faults;
  std::vector<kit::View> views;
  collect(top, views);
  const kit::Rect screen = kit::screenBounds();
  auto say = [](const kit::View& v) { return v.name().empty() ? std::string("a view") : "'" + v.name() + "'"; };
  for (const auto& v : views) {
    const kit::Rect f = v.frameInRoot();
    if (f.minX() < -0.5f || f.minY() < -0.5f || f.maxX() > screen.maxX() + 0.5f || f.maxY() > screen.maxY() + 0.5f)
      faults.push_back(where + ": " + say(v) + " leaves the screen");
    if (f.size.width < 0 || f.size.height < 0) faults.push_back(where + ": " + say(v) + " has a negative size");
    if (isContent(v) && f.minY() < barHeight - 0.5f) faults.push_back(where + ": " + say(v) + " lies under the status bar");
  }
  for (std::size_t i = 0; i < views.size(); ++i)
    for (std::size_t j = i + 1; j < views.size(); ++j) {
      const kit::View &a = views[i], &b = views[j];
      if (!isContent(a) || !isContent(b) || a.isDescendantOf(b) || b.isDescendantOf(a)) continue;
      if (isCaptionIn(a, b) || isCaptionIn(b, a)) continue;
      if (overlap(a.frameInRoot(), b.frameInRoot())) faults.push_back(where + ": " + say(a) + " overlaps " + say(b));
    }
  return faults;
}

class ScreenShape : public ::testing::TestWithParam<kit::Size> {};

// Each screen shape with our status bar over the top (fullscreen) and without it (a window under the
// shell's bar).
class ScreenShapeUnderBar : public ::testing::TestWithParam<std::tuple<kit::Size, bool>> {};

TEST_P(ScreenShapeUnderBar, EveryScreenFitsAndNothingLiesOverAnother) {
  const auto [size, bar] = GetParam();
  HostFixture app(PELLIMORE_RESOURCE_DIR, size);
  ASSERT_EQ(app.run(bar ? "statusbar shown\nlaunch\n" : "launch\n"), 0) << app.errors();
  const float barHeight = bar ? kit::StatusBar::kHeight : 0;
  ViewController& vc = app.vc();
  const kit::Rect bounds{{0, 0}, size};
  EXPECT_EQ(vc.view().frame(), bounds);
  EXPECT_EQ(vc.view().superview().frame(), bounds);
  // The banner's frame is given once, at load: 320 wide, on the bottom edge.
  EXPECT_EQ(vc.bannerView_.frame(), kit::makeRect(0, size.height - 50, 320, 50));

  std::vector<std::string> faults = layoutFaults(vc.view(), "the main screen", barHeight);
  // Each call style shows its own controls on the incoming-call panel.
  for (const int style : {0, 1}) {
    vc.ui.CHOOSE.setSelectedSegmentIndex(style);
    vc.Start();
    for (const auto& panel : vc.interface().panels) {
      vc.view().addSubview(panel);
      EXPECT_EQ(panel.frame(), bounds) << panel.name();
      for (auto& f : layoutFaults(panel, panel.name() + " (style " + std::to_string(style) + ")", barHeight))
        faults.push_back(f);
    }
  }
  for (const auto& f : faults) ADD_FAILURE() << named(size) << (bar ? " under the bar" : "") << ": " << f;
}

// The rows of a PNG in which every pixel is black: a band the screen leaves uncovered. -1 when the file
// is not `width` x `height` pixels.
int blackRows(const std::filesystem::path& file, int width, int height) {
  cairo_surface_t* png = cairo_image_surface_create_from_png(file.c_str());
  int black = -1;
  if (cairo_surface_status(png) == CAIRO_STATUS_SUCCESS && cairo_image_surface_get_width(png) == width &&
      cairo_image_surface_get_height(png) == height) {
    black = 0;
    const unsigned char* data = cairo_image_surface_get_data(png);
    const int stride = cairo_image_surface_get_stride(png);
    for (int y = 0; y < height; ++y) {
      const auto* row = reinterpret_cast<const std::uint32_t*>(data + std::ptrdiff_t(y) * stride);
      bool dark = true;
      for (int x = 0; x < width && dark; ++x) dark = (row[x] & 0xFFFFFF) == 0;
      black += dark;
    }
  }
  cairo_surface_destroy(png);
  return black;
}

// The call screens' snapshots are as large as the screen at 2x, the wallpaper covering every row; an alert
// stands in the middle of the screen.
TEST_P(ScreenShape, CallScreensCoverTheWholeScreen) {
  const kit::Size size = GetParam();
  HostFixture app(PELLIMORE_RESOURCE_DIR, size);
  const auto incoming = app.dir() / "incoming.png", inCall = app.dir() / "in-call.png";
  // And at a phone's fractional scale, as its compositor shows the window.
  const auto fractional = app.dir() / "in-call-2.5.png";
  ASSERT_EQ(app.run("launch\nsend Start\nwait 10\nsnapshot " + incoming.string() + "\nsend answer\nsnapshot " +
                    inCall.string() + "\nsnapshot " + fractional.string() + " 2.5\nsend NoAcces\n"),
            0)
      << app.errors();
  const int w = int(size.width) * 2, h = int(size.height) * 2;
  EXPECT_EQ(blackRows(incoming, w, h), 0);
  EXPECT_EQ(blackRows(inCall, w, h), 0);
  EXPECT_EQ(blackRows(fractional, int(std::lround(size.width * 2.5f)), int(std::lround(size.height * 2.5f))), 0);
  const auto box = render::sheet::alertLayout(kit::Platform::current().alerts().front()).box;
  EXPECT_NEAR(box.center().x, size.width / 2, 1);
  EXPECT_NEAR(box.center().y, size.height / 2 - 10, 2);
}

// The window resized: every panel, shown or not, follows; the banner stays where it was given.
TEST(ScreenShapeChange, PanelsFollowTheScreenAndTheBannerStays) {
  HostFixture app;
  ASSERT_EQ(app.run("launch\nsend incoming\n"), 0) << app.errors();
  ViewController& vc = app.vc();
  kit::Platform::current().setScreenSize({412, 915});
  const kit::Rect bounds = kit::makeRect(0, 0, 412, 915);
  EXPECT_EQ(vc.view().frame(), bounds);
  for (const auto& panel : vc.interface().panels) EXPECT_EQ(panel.frame(), bounds) << panel.name();
  EXPECT_EQ(vc.bannerView_.frame(), kit::makeRect(0, 430, 320, 50));
  // The next button stays on the bottom edge, across the screen but for its margins.
  EXPECT_EQ(vc.interface().find("nextButton").frame(), kit::makeRect(20, 815, 372, 50));
  // A panel shown after the change is laid out for the screen too, and back at the first size as it was.
  ASSERT_EQ(app.run("send Start\n"), 0) << app.errors();
  EXPECT_EQ(vc.ui.BG2.frame(), bounds);
  kit::Platform::current().setScreenSize({320, 480});
  EXPECT_EQ(vc.interface().find("nextButton").frame(), kit::makeRect(20, 380, 280, 50));
  EXPECT_EQ(vc.ui.BG2.frame(), kit::makeRect(0, 0, 320, 480));
}

// The status bar showing moves what is pinned to the top below it, and going gives the place back; the
// picture stays edge to edge and what stands on the bottom edge stays there.
TEST(ScreenShapeChange, TheStatusBarPushesTheTopDown) {
  HostFixture app(PELLIMORE_RESOURCE_DIR, {360, 720});
  ASSERT_EQ(app.run("launch\n"), 0) << app.errors();
  ViewController& vc = app.vc();
  const kit::Rect title = vc.interface().find("menuTitle").frame(), next = vc.interface().find("nextButton").frame();
  ASSERT_EQ(app.run("statusbar shown\n"), 0) << app.errors();
  EXPECT_EQ(vc.interface().find("menuTitle").frame().minY(), title.minY() + kit::StatusBar::kHeight);
  EXPECT_EQ(vc.interface().find("nextButton").frame(), next);
  EXPECT_EQ(vc.ui.BG2.frame(), kit::makeRect(0, 0, 360, 720));
  ASSERT_EQ(app.run("statusbar hidden\n"), 0) << app.errors();
  EXPECT_EQ(vc.interface().find("menuTitle").frame(), title);
}

INSTANTIATE_TEST_SUITE_P(Sizes, ScreenShape, ::testing::ValuesIn(kScreens),
                         [](const ::testing::TestParamInfo<kit::Size>& info) { return "screen" + named(info.param); });
INSTANTIATE_TEST_SUITE_P(Sizes, ScreenShapeUnderBar, ::testing::Combine(::testing::ValuesIn(kScreens), ::testing::Bool()),
                         [](const ::testing::TestParamInfo<std::tuple<kit::Size, bool>>& info) {
                           return "screen" + named(std::get<0>(info.param)) + (std::get<1>(info.param) ? "WithBar" : "");
                         });

}  // namespace
