// SPDX-License-Identifier: GPL-3.0-or-later
// Snapshots and alerts: scale 2 doubles the picture, writePNG writes a PNG or says why not, and an
// alert dims the screen under its box.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <optional>

#include "RenderTestSupport.h"
#include "platform/toolkit/AlertView.h"
#include "platform/toolkit/ImageView.h"
#include "render/AlertLayout.h"

namespace {

using namespace rendertest;

class RenderSnapshot : public RenderTest {
 protected:
  RenderSnapshot() {
    dir = std::filesystem::temp_directory_path() /
          ("pellimore-render-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
  }
  ~RenderSnapshot() override { std::filesystem::remove_all(dir); }
  std::filesystem::path dir;
};

struct Png {
  int width = 0, height = 0;
  Frame frame;
};

std::optional<Png> readPng(const std::filesystem::path& file, float scale) {
  cairo_surface_t* s = cairo_image_surface_create_from_png(file.c_str());
  if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(s);
    return std::nullopt;
  }
  Png png;
  png.width = cairo_image_surface_get_width(s);
  png.height = cairo_image_surface_get_height(s);
  png.frame.width = png.width;
  png.frame.height = png.height;
  png.frame.scale = scale;
  const int stride = cairo_image_surface_get_stride(s);
  const unsigned char* data = cairo_image_surface_get_data(s);
  for (int y = 0; y < png.height; ++y)
    for (int x = 0; x < png.width; ++x) png.frame.argb.push_back(reinterpret_cast<const std::uint32_t*>(data + y * stride)[x]);
  cairo_surface_destroy(s);
  return png;
}

TEST_F(RenderSnapshot, ScaleTwoDoublesTheSizeAndKeepsThePicture) {
  auto square = kit::View::make(kit::makeRect(10, 10, 20, 20));
  square.setBackgroundColor(kRed);
  root.addSubview(square);
  for (float scale : {1.0f, 2.0f}) {
    const auto file = dir / ("shot-" + std::to_string(int(scale)) + ".png");
    const auto written = render::writePNG(scene, scale, file);
    ASSERT_TRUE(written) << written.error().message;
    auto png = readPng(file, scale);
    ASSERT_TRUE(png);
    EXPECT_EQ(png->width, int(320 * scale));
    EXPECT_EQ(png->height, int(480 * scale));
    EXPECT_TRUE(isRed(png->frame.at(10.2f, 10.2f)));
    EXPECT_TRUE(isRed(png->frame.at(29.8f, 29.8f)));
    EXPECT_TRUE(isWhite(png->frame.at(30.2f, 30.2f)));
    EXPECT_TRUE(isWhite(png->frame.at(9.8f, 9.8f)));
  }
}

TEST_F(RenderSnapshot, WritesAValidPngAndNoLeftovers) {
  const auto file = dir / "screen.png";
  const auto written = render::writePNG(scene, 2, file);
  ASSERT_TRUE(written) << written.error().message;
  std::ifstream in(file, std::ios::binary);
  const std::string head((std::istreambuf_iterator<char>(in)), {});
  ASSERT_GE(head.size(), 8u);
  EXPECT_EQ(head.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
  EXPECT_TRUE(readPng(file, 2));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), std::filesystem::directory_iterator{}), 1);

  // Written again over itself: replaced, still one file.
  auto square = kit::View::make(kit::makeRect(0, 0, 320, 480));
  square.setBackgroundColor(kRed);
  root.addSubview(square);
  const auto again = render::writePNG(scene, 1, file);
  ASSERT_TRUE(again) << again.error().message;
  auto png = readPng(file, 1);
  ASSERT_TRUE(png);
  EXPECT_TRUE(isRed(png->frame.at(100, 100)));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), std::filesystem::directory_iterator{}), 1);
}

TEST_F(RenderSnapshot, ReportsWhatCannotBeWritten) {
  struct Case {
    std::filesystem::path file;
    float scale;
  };
  const Case cases[] = {{dir / "no such folder" / "shot.png", 1}, {dir, 1}, {dir / "bad-scale.png", 0},
                        {dir / "nan-scale.png", std::nanf("")}};
  for (const auto& c : cases) {
    const auto written = render::writePNG(scene, c.scale, c.file);
    ASSERT_FALSE(written) << c.file;
    EXPECT_NE(written.error().message.find(c.file.string()), std::string::npos) << written.error().message;
  }
  EXPECT_TRUE(std::filesystem::is_directory(dir));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), std::filesystem::directory_iterator{}), 0);
}

TEST_F(RenderSnapshot, AlertDimsTheScreenAndShowsItsBoxOnTop) {
  kit::AlertCenter alerts;
  auto alert = kit::AlertView::initWithTitle("System Alert", "You can't make an outgoing call !", nullptr, "OK");
  alerts.enqueue(alert);
  show(alerts);
  Frame f = frame();
  EXPECT_LT(f.at(5, 5).brightness(), 180);
  EXPECT_LT(f.at(160, 470).brightness(), 180);
  EXPECT_GT(f.at(5, 5).brightness(), 40);  // dimmed, not blacked out
  const auto layout = render::sheet::alertLayout(alert, &cache);
  const kit::Point inside = layout.box.center();
  EXPECT_LT(f.at(inside.x, inside.y).brightness(), 120);  // the box itself is dark glass
  EXPECT_GT(f.darkIn(layout.title, 255) - f.darkIn(layout.title, 200), 20);  // white text on it

  alerts.answer(0);
  EXPECT_TRUE(isWhite(frame().at(5, 5)));
}

// The box of an alert that stays up is drawn once and copied on the frames after; a finger on one of its
// buttons draws it anew, and lifted, the box is as it was.
TEST_F(RenderSnapshot, AnAlertsBoxIsDrawnOnceWhileItStaysTheSame) {
  kit::AlertCenter alerts;
  alerts.enqueue(kit::AlertView::initWithTitle("Reminder", "Your call is due", nullptr, "OK"));
  show(alerts);
  const Frame first = frame(2);
  EXPECT_EQ(frame(2), first);
  EXPECT_EQ(cache.latestLayerPaints(), 1u);
  top.alert().setPressedButton(0);
  EXPECT_FALSE(frame(2) == first) << "the button shows pressed";
  EXPECT_EQ(cache.latestLayerPaints(), 2u);
  top.alert().setPressedButton(-1);
  EXPECT_EQ(frame(2), first);
}

// The window resized through many sizes: the screen's layers (an alert's shade) and the scaled copies of
// its pictures (a wallpaper filling it) are kept for the size shown, not one set for every size it passed.
TEST_F(RenderSnapshot, ResizingThroughManySizesKeepsOnlyTheCurrentSizesPictures) {
  kit::AlertCenter alerts;
  alerts.enqueue(kit::AlertView::initWithTitle("Reminder", "Your call is due", nullptr, "OK"));
  show(alerts);
  auto wallpaper = kit::ImageView::make(root.frame());
  wallpaper.node()->look.style = "aspect-fill";
  wallpaper.setImage(columnsImage(300, 500, 1, [](int x, int) { return x < 150 ? 0xFF0000u : 0x0000FFu; }));
  root.addSubview(wallpaper);
  auto showAt = [&](kit::Size size) {
    scene.screen = size;
    top.show(&alerts, nullptr, size);  // as the platform lays its top layer out for a new size
    root.setFrame(kit::Rect{{0, 0}, size});
    wallpaper.setFrame(kit::Rect{{0, 0}, size});
    return frame(2);
  };
  const Frame first = showAt({320, 480});
  const std::size_t layers = cache.layerCount(), scaled = cache.scaledImageCount();
  ASSERT_GT(layers, 0u) << "the shade is kept";
  ASSERT_GT(scaled, 0u) << "the wallpaper's copy is kept";
  const std::size_t screenBytes = std::size_t(640) * 960;  // the shade is a mask: a byte a pixel
  EXPECT_GE(cache.layerBytes(), screenBytes);
  for (int step = 1; step <= 40; ++step) {
    const kit::Size size{float(320 + 3 * step), float(480 + 11 * step)};
    SCOPED_TRACE(std::to_string(int(size.width)) + "x" + std::to_string(int(size.height)));
    (void)showAt(size);
    (void)showAt(size);  // a second frame at the same size draws from what the first kept
    EXPECT_EQ(cache.layerCount(), layers);
    EXPECT_EQ(cache.scaledImageCount(), scaled);
    EXPECT_LE(cache.layerBytes(), std::size_t(size.width * 2 + 4) * std::size_t(size.height * 2) * layers);
  }
  EXPECT_EQ(showAt({320, 480}), first) << "back at the first size, the picture is as it was";
}

TEST_F(RenderSnapshot, OnlyTheFrontAlertIsDrawn) {
  kit::AlertCenter alerts;
  auto first = kit::AlertView::initWithTitle("Welcome", "", nullptr, "OK");
  auto second = kit::AlertView::initWithTitle("A much longer second alert", "with\na\nmessage\nof\nlines", nullptr, "OK");
  alerts.enqueue(first);
  alerts.enqueue(second);
  show(alerts);
  Frame one = frame();
  kit::AlertCenter justFirst;
  justFirst.enqueue(first);
  show(justFirst);
  EXPECT_EQ(frame(), one);
}

}  // namespace
