// SPDX-License-Identifier: GPL-3.0-or-later
// Launching leaves the pictures for later: none of the interface file's images shows on the first screen,
// so none is decoded until a screen that shows it is drawn, and then at the scale it is drawn at.
#include <gtest/gtest.h>

#include <cairo.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/media/Image.h"
#include "render/RenderCache.h"
#include "render/Renderer.h"
#include "tests/unit/app/HostFixture.h"

namespace {

using testing_support::HostFixture;

// Every image of the resource folder, by the name the app would give it ("AnswerBT.png" for AnswerBT@2x.png and AnswerBT@3x.png).
std::vector<std::string> resourceImages() {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(PELLIMORE_RESOURCE_DIR)) {
    if (entry.path().extension() != ".png") continue;
    std::string stem = entry.path().stem().string();
    if (stem.ends_with("@2x") || stem.ends_with("@3x")) stem.resize(stem.size() - 3);
    names.push_back(stem + ".png");
  }
  return names;
}

void drawAt(HostFixture& app, float scale) {
  render::RenderCache cache;
  render::Scene scene;
  scene.root = app.vc().view();
  scene.cache = &cache;
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(320 * scale), int(480 * scale));
  cairo_t* cr = cairo_create(surface);
  render::draw(cr, scene, scale);
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
}

TEST(LaunchImages, NoImageIsDecodedAtLaunch) {
  HostFixture app;
  ASSERT_EQ(app.run("launch\n"), 0) << app.errors();
  const auto names = resourceImages();
  ASSERT_FALSE(names.empty());
  for (const auto& name : names) EXPECT_FALSE(kit::Image::named(name).isDecoded()) << name;
}

TEST(LaunchImages, AScreenDrawnAt1xDecodesOnlyThePlainFilesOfWhatItShows) {
  HostFixture app;
  ASSERT_EQ(app.run("launch\nsend incoming\nsend outgoing\nsend Start\nwait 10\n"), 0) << app.errors();
  drawAt(app, 1);
  const kit::Image wallpaper = app.vc().ui.BG2.image();
  ASSERT_TRUE(wallpaper);
  EXPECT_TRUE(wallpaper.isDecoded(1));
  EXPECT_FALSE(wallpaper.isDecoded(2));
  EXPECT_FALSE(kit::Image::named("EndCall.png").isDecoded()) << "the in-call screen's button is not shown yet";
  drawAt(app, 2);
  EXPECT_TRUE(wallpaper.isDecoded(2));
}

}  // namespace
