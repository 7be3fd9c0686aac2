// SPDX-License-Identifier: GPL-3.0-or-later
// Full redraws of the window at 2x: render::draw into the frame and its way to the screen (SdlScreen::
// present; on X11 a frame shared with the X server), for the screens a call goes through, under Xvfb;
// beside them the reference, a bare Cairo fill and line of text put on the screen by the same present
// path. A whole frame of a screen whose views did not change is a copy of the picture kept of them; the
// same frame drawn view by view (after a view changed) is measured beside it. Also: the drawing alone
// (into an image), the delay wheel turning at 60 frames a second (drawn where it changed, as the window
// host draws it, and drawn whole), the call screens over a 12-Mpx photo
// against the same screens over the built-in wallpaper (drawn view by view), a shake frame, and a
// spinner's step drawn only where it changed.
#include <SDL.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <fstream>

#include "app/AppDelegate.h"
#include "bench/Figures.h"
#include "bench/ReferenceWindow.h"
#include "bench/window_bench_support.h"
#include "host/window/FramePacing.h"
#include "host/window/SdlScreen.h"
#include "host/window/WindowObserver.h"
#include "platform/toolkit/ActivityIndicator.h"
#include "platform/toolkit/Platform.h"
#include "render/RenderCache.h"
#include "render/AlertLayout.h"
#include "tests/e2e/support/XSession.h"

namespace {

using namespace std::chrono;
using windowbench::percentile;

constexpr int kRounds = 200;
constexpr double kFrameBudgetMs = 1000.0 / 60;
// A phone's slow CPU is allowed 30 frames a second: no frame of the wheel may take longer than that.
constexpr double kSlowFrameBudgetMs = 1000.0 / 30;

template <class F>
std::vector<double> timeIt(F f, int n) {
  std::vector<double> ms;
  for (int i = 0; i < n; ++i) {
    const auto t = steady_clock::now();
    f(i);
    ms.push_back(duration<double, std::milli>(steady_clock::now() - t).count());
  }
  return ms;
}

// This thread's CPU time, milliseconds: what a frame costs the app whatever else the machine runs (the X
// server's share of putting it on the screen aside).
double threadCpuMs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// The same as timeIt, in this thread's CPU time.
template <class F>
std::vector<double> cpuTimeIt(F f, int n) {
  std::vector<double> ms;
  for (int i = 0; i < n; ++i) {
    const double t = threadCpuMs();
    f(i);
    ms.push_back(threadCpuMs() - t);
  }
  return ms;
}

// A 4000 x 3000 photo (12 Mpx) with detail everywhere, as a camera's would have.
kit::Image bigPhoto() {
  auto px = std::make_shared<kit::PixelData>();
  px->width = 4000;
  px->height = 3000;
  px->argb.resize(std::size_t(px->width) * std::size_t(px->height));
  for (int y = 0; y < px->height; ++y)
    for (int x = 0; x < px->width; ++x)
      px->argb[std::size_t(y) * std::size_t(px->width) + std::size_t(x)] =
          0xFF000000u | (std::uint32_t(x * 255 / px->width) << 16) | (std::uint32_t(y * 255 / px->height) << 8) |
          std::uint32_t((x ^ y) & 0xFF);
  return kit::Image::fromPixels(std::move(px), 1, "photo:bench.jpg");
}

}  // namespace

int main() {
  auto x = windowbench::privateDisplay("window redraw");
  if (!x) return 0;
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    std::printf("window redraw: no display (%s)\n", SDL_GetError());
    return 1;
  }
  {
    auto opened = window::SdlScreen::open(window::ScreenOptions{2, false, {}});
    if (!opened) {
      std::printf("window redraw: no window (%s)\n", opened.error().message.c_str());
      return 1;
    }
    const std::unique_ptr<window::SdlScreen> screen = std::move(*opened);
    std::printf("window redraw: renderer \"%s\"\n", screen->rendererName());

    // The reference frame, through the same present path.
    PangoContext* context = pango_font_map_create_context(pango_cairo_font_map_get_default());
    PangoLayout* layout = pango_layout_new(context);
    pango_layout_set_text(layout, "Incoming call", -1);
    const window::SdlScreen::Painting bare = [layout](cairo_t* cr, float) { reference::paintFrame(cr, layout, 0); };
    (void)screen->present(bare, {});
    // A full redraw: the whole frame goes to the texture and on the screen, as after an expose.
    const auto redraw = [&](const window::SdlScreen::Painting& paint) {
      screen->invalidate();
      (void)screen->present(paint, {});
    };
    const double referenceMs = percentile(timeIt([&](int) { redraw(bare); }, kRounds), 50);
    const double referenceCpuMs = percentile(cpuTimeIt([&](int) { redraw(bare); }, kRounds), 50);
    g_object_unref(layout);
    g_object_unref(context);
    std::printf("window redraw at 2x, %-34s: present median %.2f ms\n", "reference (Cairo fill + text)", referenceMs);

    kit::SteadyClock clock;
    window::WindowObserver observer;
    kit::SilentAudioOutput audio;
    kit::RecordingURLOpener urls;
    const auto scratch = std::filesystem::temp_directory_path() / ("pellimore-bench-redraw-" + std::to_string(::getpid()));
    std::filesystem::create_directories(scratch);
    kit::PlatformConfig paths;
    paths.resources = PELLIMORE_RESOURCE_DIR;
    paths.defaults = scratch / "defaults.sqlite3";  // fresh: the welcome alert is up
    paths.contacts = scratch / "contacts.vcf";
    paths.photos = scratch / "photos";
    kit::Platform platform(paths, clock, observer, audio, urls);
    {
      AppDelegate app;
      app.application_didFinishLaunchingWithOptions();
      auto& vc = *app.viewController();
      render::RenderCache cache;
      render::Scene scene;
      scene.root = app.window();
      scene.topLayer = platform.topLayer().view();
      scene.cache = &cache;

      // The median of a full redraw of what the scene shows now (the first frame of a screen, which fills
      // the caches, aside), printed with the drawing alone. A whole frame of a screen whose views did not
      // change copies the picture kept of them; `changed` is the median of whole frames drawn view by view,
      // a view having changed before each.
      struct Redraw {
        double unchanged = 0, changed = 0;
      };
      const auto measure = [&](const char* what) {
        const window::SdlScreen::Painting paint = [&](cairo_t* cr, float scale) { render::draw(cr, scene, scale); };
        const auto first = timeIt([&](int) { redraw(paint); }, 1);
        const auto shown = timeIt([&](int) { redraw(paint); }, kRounds);
        const auto changed = timeIt(
            [&](int) {
              kit::setNeedsDisplay(*scene.root.node());
              redraw(paint);
            },
            kRounds);
        cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 640, 960);
        const auto drawn = timeIt(
            [&](int) {
              cairo_t* cr = cairo_create(image);
              render::draw(cr, scene, 2);
              cairo_destroy(cr);
            },
            kRounds);
        cairo_surface_destroy(image);
        std::printf("window redraw at 2x, %-34s: present median %.2f ms (p90 %.2f, first %.2f), of which drawing %.2f ms; "
                    "a view changed since: %.2f ms\n",
                    what, percentile(shown, 50), percentile(shown, 90), first[0], percentile(drawn, 50),
                    percentile(changed, 50));
        return Redraw{percentile(shown, 50), percentile(changed, 50)};
      };
      measure("main screen under the welcome alert");
      // The panels a call goes through, stacked as the app stacks them.
      platform.alerts().clear();
      vc.Menu();
      vc.ui.Text.setText("Mum");
      vc.Next1(nullptr);
      const Redraw setup = measure("call setup");
      bench::figure("full redraw at 2x, setup screen (target <= 1.5x the bare Cairo frame)", setup.unchanged, referenceMs,
                    "ms", 2);
      bench::figure("full redraw at 2x, setup screen, a view changed since (drawn view by view)", setup.changed,
                    referenceMs, "ms", 2);

      // The delay wheel turned by a finger: a frame each sixtieth of a second, two seconds long, drawn as the
      // window host draws it: only where the views said they changed (the wheel). The same turn drawn whole
      // each frame (as after an expose) is printed beside it.
      auto& wheel = *vc.ui.pickerView.node();
      const float travel = kit::PickerViewNode::offsetForRow(vc.ui.pickerView.numberOfRowsInComponent(0) - 1);
      const kit::Point grab = kit::View(vc.ui.pickerView).frameInRoot().center();
      std::vector<double> cpu;  // the CPU time of each frame drawn where it changed
      const auto turnWheel = [&](bool whole) {
        (void)wheel.touchBegan(kit::Touch{grab, {}, grab, 0});
        const float grabbedAt = static_cast<const kit::PickerViewNode&>(wheel).wheelOffset(0);
        observer.takeChanged();
        const auto frames = timeIt(
            [&](int i) {
              const double cpuAtStart = threadCpuMs();
              const float offset = travel * float(std::sin(i * 0.05)) * float(std::sin(i * 0.05));
              wheel.touchMoved(kit::Touch{{grab.x, grab.y + grabbedAt - offset}, {}, grab, 0.01 * (i + 1), true, true});
              const kit::Damage damage = observer.takeDamage();
              (void)screen->present(scene, {}, whole ? kit::Damage::wholeScreen() : damage);
              if (!whole) cpu.push_back(threadCpuMs() - cpuAtStart);
            },
            120);
        wheel.touchCancelled(2);
        wheel.finishMotion();  // where it was heading, at once: nothing of it moves on into what follows
        observer.takeChanged();
        return frames;
      };
      const auto scrolled = turnWheel(false);
      const auto scrolledWhole = turnWheel(true);
      const auto over = [&](double budget) {
        return long(std::count_if(scrolled.begin(), scrolled.end(), [budget](double ms) { return ms > budget; }));
      };
      const double slowest = percentile(scrolled, 100);
      std::printf("window redraw at 2x, %-34s: median %.2f ms, p99 %.2f ms, slowest %.2f ms, %ld of %zu frames over "
                  "%.1f ms, %ld over %.1f ms; drawn whole each frame: median %.2f ms, slowest %.2f ms\n",
                  "delay wheel turning at 60 fps", percentile(scrolled, 50), percentile(scrolled, 99), slowest,
                  over(kFrameBudgetMs), scrolled.size(), kFrameBudgetMs, over(kSlowFrameBudgetMs), kSlowFrameBudgetMs,
                  percentile(scrolledWhole, 50), percentile(scrolledWhole, 100));
      bench::figure("delay wheel turning at 60 fps: a frame (median; target <= 1.5x the bare Cairo frame)",
                    percentile(scrolled, 50), referenceMs, "ms", 2);
      bench::figure("delay wheel turning at 60 fps: a frame's CPU time on the drawing thread (median) vs the bare frame's",
                    percentile(cpu, 50), referenceCpuMs, "ms", 2);
      bench::figureRow("delay wheel turning at 60 fps: slowest frame (p99) / frames over 16.7 ms",
                       bench::amount(percentile(scrolled, 99), "ms", 2) + ", " + std::to_string(over(kFrameBudgetMs)) +
                           " of " + std::to_string(scrolled.size()) + " over",
                       "frame budget " + bench::amount(kFrameBudgetMs, "ms"),
                       bench::ratio(percentile(scrolled, 99), kFrameBudgetMs));
      bench::figureRow("delay wheel turning at 60 fps: the slowest frame of all / frames over 33.3 ms",
                       bench::amount(slowest, "ms", 2) + ", " + std::to_string(over(kSlowFrameBudgetMs)) + " of " +
                           std::to_string(scrolled.size()) + " over",
                       "frame budget at 30 fps " + bench::amount(kSlowFrameBudgetMs, "ms"),
                       bench::ratio(slowest, kSlowFrameBudgetMs));

      vc.Start();
      // A step of the waiting panel's spinner: drawn only where the spinner is, beside the same steps drawn
      // whole.
      const kit::Damage spinners = kit::Damage::ofRects(kit::changesOnTheirOwn(*app.window().node(), 1.0).areas);
      const auto stepAt = [&](int i, const kit::Damage& damage) {
        scene.time = 1.0 + (i + 1) / double(kit::ActivityIndicatorNode::kStepsPerSecond);
        (void)screen->present(scene, {}, damage);
      };
      stepAt(-1, kit::Damage::wholeScreen());
      const double spinnerStep = percentile(timeIt([&](int i) { stepAt(i, spinners); }, kRounds), 50);
      const double spinnerWhole = percentile(timeIt([&](int i) { stepAt(i, kit::Damage::wholeScreen()); }, kRounds), 50);
      scene.time = 0;
      std::printf("window redraw at 2x, %-34s: median %.2f ms drawn where it changed, %.2f ms drawn whole\n",
                  "waiting panel, a spinner step", spinnerStep, spinnerWhole);
      bench::figure("a spinner step at 2x, drawn where it changed vs drawn whole", spinnerStep, spinnerWhole, "ms", 2);
      vc.Now();
      const double incoming = measure("incoming call").changed;
      // A shake frame shows the last frame again, moved: no drawing.
      const auto shaken = timeIt([&](int i) { (void)screen->reshow({i % 2 ? 5.0f : -5.0f, 0}); }, kRounds);
      std::printf("window redraw at 2x, %-34s: reshow median %.2f ms (p90 %.2f)\n", "incoming call, a shake frame",
                  percentile(shaken, 50), percentile(shaken, 90));
      const kit::Image photo = bigPhoto();
      const kit::Image wallpaper = vc.ui.BG2.image();
      vc.ui.BG2.setImage(photo);
      const double incomingPhoto = measure("incoming call, 12-Mpx background").changed;
      vc.ui.BG2.setImage(wallpaper);
      bench::figure("incoming-call redraw at 2x, 12-Mpx background photo vs the built-in wallpaper (target <= 1.2x)",
                    incomingPhoto, incoming, "ms", 2);
      vc.answer();
      const double inCall = measure("in call").changed;
      vc.ui.BG.setImage(photo);
      const double inCallPhoto = measure("in call, 12-Mpx background").changed;
      bench::figure("in-call redraw at 2x, 12-Mpx background photo vs the built-in wallpaper (target <= 1.2x)",
                    inCallPhoto, inCall, "ms", 2);
      platform.silence();
    }
    std::filesystem::remove_all(scratch);
  }
  SDL_Quit();
  return 0;
}
