// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <unistd.h>
// A platform for the renderer's tests (images are named from the staged resources), small view builders,
// and pixel access to a drawn frame.
#include <cairo.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

#include "platform/media/Image.h"
#include "platform/toolkit/Platform.h"
#include "platform/toolkit/View.h"
#include "render/RenderCache.h"
#include "render/Renderer.h"
#include "platform/toolkit/TopLayer.h"

namespace rendertest {

struct Rgba {
  int r = 0, g = 0, b = 0, a = 0;
  [[nodiscard]] int brightness() const { return (r * 30 + g * 59 + b * 11) / 100; }
};

// A drawn frame: pixels of a whole screen at a scale; coordinates given in points.
struct Frame {
  int width = 0, height = 0;
  float scale = 1;
  std::vector<std::uint32_t> argb;

  [[nodiscard]] Rgba px(int x, int y) const {
    const std::uint32_t v = argb[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)];
    return {int((v >> 16) & 0xff), int((v >> 8) & 0xff), int(v & 0xff), int(v >> 24)};
  }
  // The pixel at the centre of the device pixel under point (x, y).
  [[nodiscard]] Rgba at(float x, float y) const { return px(int(x * scale), int(y * scale)); }
  // Device pixels inside `r` (points) darker than `threshold`.
  [[nodiscard]] int darkIn(kit::Rect r, int threshold = 128) const {
    int n = 0;
    for (int y = int(r.minY() * scale); y < int(r.maxY() * scale); ++y)
      for (int x = int(r.minX() * scale); x < int(r.maxX() * scale); ++x)
        if (x >= 0 && y >= 0 && x < width && y < height && px(x, y).brightness() < threshold) ++n;
    return n;
  }
  // Device pixels darker than `threshold` anywhere outside `r`.
  [[nodiscard]] int darkOutside(kit::Rect r, int threshold = 128) const {
    return darkIn(kit::makeRect(0, 0, float(width) / scale, float(height) / scale), threshold) - darkIn(r, threshold);
  }
  [[nodiscard]] double meanBrightness(kit::Rect r) const {
    double sum = 0;
    int n = 0;
    for (int y = int(r.minY() * scale); y < int(r.maxY() * scale); ++y)
      for (int x = int(r.minX() * scale); x < int(r.maxX() * scale); ++x, ++n) sum += px(x, y).brightness();
    return n ? sum / n : 0;
  }
  bool operator==(const Frame&) const = default;
};

// The screen at `scale` as `draw` paints it on a new image surface, taken as a Frame.
template <class F>
Frame paintedFrame(float scale, F draw) {
  Frame f;
  f.scale = scale;
  f.width = int(render::kScreenWidth * scale);
  f.height = int(render::kScreenHeight * scale);
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, f.width, f.height);
  cairo_t* cr = cairo_create(s);
  draw(cr);
  cairo_destroy(cr);
  cairo_surface_flush(s);
  const int stride = cairo_image_surface_get_stride(s);
  const unsigned char* data = cairo_image_surface_get_data(s);
  f.argb.resize(static_cast<std::size_t>(f.width) * static_cast<std::size_t>(f.height));
  for (int y = 0; y < f.height; ++y)
    std::copy_n(reinterpret_cast<const std::uint32_t*>(data + y * stride), f.width,
                f.argb.begin() + static_cast<std::ptrdiff_t>(y) * f.width);
  cairo_surface_destroy(s);
  return f;
}

inline Frame drawFrame(const render::Scene& scene, float scale) {
  return paintedFrame(scale, [&](cairo_t* cr) { render::draw(cr, scene, scale); });
}

// A solid image of `w` x `h` pixels whose columns are coloured by `colorOfColumn(x)` (opaque 0xRRGGBB).
template <class F>
kit::Image columnsImage(int w, int h, float scale, F colorOfColumn) {
  auto px = std::make_shared<kit::PixelData>();
  px->width = w;
  px->height = h;
  px->argb.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      px->argb[static_cast<std::size_t>(y * w + x)] = 0xff000000u | colorOfColumn(x, y);
  return kit::Image::fromPixels(px, scale, "test");
}

inline kit::Image solidImage(int w, int h, std::uint32_t rgb, float scale = 1) {
  return columnsImage(w, h, scale, [rgb](int, int) { return rgb; });
}

class RenderTest : public ::testing::Test {
 public:
  static kit::PlatformConfig config() {
    kit::PlatformConfig c;
    c.resources = PELLIMORE_RESOURCE_DIR;
    c.defaults = std::filesystem::temp_directory_path() / ("pellimore-render-test-defaults-" + std::to_string(::getpid()) + ".sqlite3");
    c.contacts = std::filesystem::temp_directory_path() / ("pellimore-render-test-no-contacts-" + std::to_string(::getpid()) + ".vcf");
    c.photos = std::filesystem::temp_directory_path() / ("pellimore-render-test-no-photos-" + std::to_string(::getpid()));
    return c;
  }

 protected:
  explicit RenderTest(kit::PlatformConfig c = config()) : platform(std::move(c), clock, observer, audio, urls) {
    root.setBackgroundColor(kit::Color::white());
    scene.root = root;
    scene.cache = &cache;
  }
  Frame frame(float scale = 1) const { return drawFrame(scene, scale); }
  // Shows the front of `alerts` in the scene's top layer, following the queue as the platform does.
  void show(kit::AlertCenter& alerts) {
    alerts.setChanged([this, &alerts] { top.show(&alerts, nullptr, scene.screen); });
    top.show(&alerts, nullptr, scene.screen);
    scene.topLayer = top.view();
  }
  // Presents `modal` as a sheet in the scene's top layer (null: closes it).
  void present(const std::shared_ptr<kit::ViewControllerBase>& modal) {
    top.show(nullptr, modal, scene.screen);
    scene.topLayer = top.view();
  }

  kit::VirtualClock clock;
  kit::Observer observer;
  kit::SilentAudioOutput audio;
  kit::RecordingURLOpener urls;
  kit::Platform platform;
  render::RenderCache cache;
  kit::View root = kit::View::make(kit::makeRect(0, 0, 320, 480));
  render::Scene scene;
  kit::TopLayer top;
};

inline constexpr kit::Color kRed{1, 0, 0, 1};

inline bool isRed(Rgba c) { return c.r > 200 && c.g < 60 && c.b < 60; }
inline bool isGreen(Rgba c) { return c.g > 200 && c.r < 60 && c.b < 60; }
inline bool isBlue(Rgba c) { return c.b > 200 && c.r < 60 && c.g < 60; }
inline bool isWhite(Rgba c) { return c.r > 245 && c.g > 245 && c.b > 245; }

}  // namespace rendertest
