// SPDX-License-Identifier: GPL-3.0-or-later
// Figures for drawing: the first full redraw at 2x (fontconfig and Pango start-up included), steady-state
// redraws, and writing a PNG snapshot. `--out DIR` also writes each screen as PNG for a look.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/render_scenes.h"
#include "platform/toolkit/Platform.h"
#include "render/RenderCache.h"
#include "render/Renderer.h"
#include "platform/toolkit/TopLayer.h"

namespace {

// Times how long each benchscenes screen takes to draw into one off-screen image, and prints
// milliseconds per draw. main starts the platform, builds the view trees, then reuses a single
// Scene for every phase, swapping its root and topLayer in between. The cold draw has to come
// first, since the later ones share the RenderCache created for it. Exports wait until the figures
// are printed.
double msSince(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

// Owns the surface and the context drawing on it. surface is declared before cr because members
// initialise in declaration order and cr is created from it; the destructor goes the other way
// round.
struct Frame {
  cairo_surface_t* surface;
  cairo_t* cr;
  explicit Frame(float scale)
      : surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(render::kScreenWidth * scale),
                                           int(render::kScreenHeight * scale))),
        cr(cairo_create(surface)) {}
  ~Frame() {
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
  }
};

}  // namespace

int main(int argc, char** argv) {
  std::filesystem::path out;
  // Stopping at i + 1 < argc keeps argv[i + 1] in range: a trailing --out without a directory is
  // ignored, and the last of several wins.
  for (int i = 1; i + 1 < argc; ++i)
    if (std::string(argv[i]) == "--out") out = argv[i + 1];

  kit::VirtualClock clock;
  kit::Observer observer;
  kit::SilentAudioOutput audio;
  kit::RecordingURLOpener urls;
  kit::PlatformConfig config;
  config.resources = PELLIMORE_RESOURCE_DIR;
  kit::Platform platform(config, clock, observer, audio, urls);

  // The setup screen's wheel gets pointers to this, so it is declared before screens and outlives
  // them.
  benchscenes::DelayList delays;
  struct Named {
    const char* name;
    kit::View root;
  };
  const std::vector<Named> screens{{"incoming-buttons", benchscenes::incomingCall(false)},
                                   {"incoming-slide", benchscenes::incomingCall(true)},
                                   {"in-call", benchscenes::inCall()},
                                   {"setup", benchscenes::setup(&delays, &delays)}};

  Frame frame(2);
  render::Scene scene;
  scene.root = screens[0].root;

  // The cache's Pango context and the font map come up inside the first frame, as in a host.
  auto t0 = std::chrono::steady_clock::now();
  render::RenderCache cache;
  scene.cache = &cache;
  render::draw(frame.cr, scene, 2);
  std::printf("first redraw at 2x (incoming call, cold fonts): %.2f ms\n", msSince(t0));

  constexpr int kRounds = 200;
  for (const auto& s : screens) {
    scene.root = s.root;
    render::draw(frame.cr, scene, 2);  // warm this screen's layouts
    t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < kRounds; ++i) {
      // Each redraw moves scene time on by 1/60 s, so 200 rounds run from 0 to 199/60, about 3.3
      // s. The last value stays set for the phases below.
      scene.time = i / 60.0;
      render::draw(frame.cr, scene, 2);
    }
    std::printf("steady redraw at 2x, %-17s %.3f ms\n", (std::string(s.name) + ":").c_str(), msSince(t0) / kRounds);
  }

  scene.root = screens[0].root;
  kit::AlertCenter alerts;
  kit::TopLayer top;
  alerts.setChanged([&] { top.show(&alerts, nullptr, scene.screen); });
  alerts.enqueue(kit::AlertView::initWithTitle("System Alert", "You can't make an outgoing call !", nullptr, "OK"));
  scene.topLayer = top.view();
  render::draw(frame.cr, scene, 2);
  t0 = std::chrono::steady_clock::now();
  for (int i = 0; i < kRounds; ++i) render::draw(frame.cr, scene, 2);
  std::printf("steady redraw at 2x, with an alert:   %.3f ms\n", msSince(t0) / kRounds);
  // Keeps the alert out of the writePNG figure; it is still unanswered in alerts.
  scene.topLayer = kit::View();

  const auto tmp = std::filesystem::temp_directory_path() / "pellimore-render-bench.png";
  constexpr int kWrites = 10;
  t0 = std::chrono::steady_clock::now();
  // A failed write ends the run with status 1 before an average is printed; the exports further
  // down report a failure and carry on.
  for (int i = 0; i < kWrites; ++i)
    if (const auto written = render::writePNG(scene, 2, tmp); !written) {
      std::fprintf(stderr, "%s\n", written.error().message.c_str());
      return 1;
    }
  std::printf("writePNG at 2x (draw + encode + rename): %.2f ms\n", msSince(t0) / kWrites);
  std::filesystem::remove(tmp);

  if (!out.empty()) {
    std::filesystem::create_directories(out);
    for (const auto& s : screens) {
      scene.root = s.root;
      for (float scale : {1.0f, 2.0f}) {
        const auto file = out / (std::string(s.name) + (scale == 2 ? "@2x" : "") + ".png");
        if (const auto written = render::writePNG(scene, scale, file); !written) std::fprintf(stderr, "%s\n", written.error().message.c_str());
      }
    }
    scene.root = screens[0].root;
    scene.topLayer = top.view();
    auto rate = kit::AlertView::initWithTitle("Rate", "If you like it, please\nrate it!", nullptr, "No, Thanks");
    rate.addButtonWithTitle("Rate it");
    // The first alert was never answered, so this one joins it; answer(0) then comes between the
    // two pictures.
    alerts.enqueue(rate);
    if (const auto written = render::writePNG(scene, 2, out / "alert@2x.png"); !written) std::fprintf(stderr, "%s\n", written.error().message.c_str());
    alerts.answer(0);
    if (const auto written = render::writePNG(scene, 2, out / "alert2@2x.png"); !written) std::fprintf(stderr, "%s\n", written.error().message.c_str());
  }
  return 0;
}
