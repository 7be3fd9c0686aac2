// One full redraw of the window at 2x: render::draw into the streaming texture and the copy to the screen
// (SdlScreen::present), for the screens a call goes through, under Xvfb. Also the drawing alone, into an
// image, to tell the two apart.
#include <SDL.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>

#include "app/AppDelegate.h"
#include "bench/window_bench_support.h"
#include "host/window/SdlScreen.h"
#include "host/window/WindowObserver.h"
#include "platform/Platform.h"
#include "render/RenderCache.h"
#include "tests/e2e/support/XSession.h"

namespace {

using namespace std::chrono;

template <class F>
std::vector<double> timeIt(F f, int n) {
  std::vector<double> ms;
  for (int i = 0; i < n; ++i) {
    const auto t = steady_clock::now();
    f();
    ms.push_back(duration<double, std::milli>(steady_clock::now() - t).count());
  }
  return ms;
}

}  // namespace

int main() {
  auto x = windowbench::privateDisplay("window redraw");
  if (!x) return 0;
  std::string why;
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    std::printf("window redraw: no display (%s)\n", SDL_GetError());
    return 1;
  }
  {
    auto screen = window::SdlScreen::open(window::ScreenOptions{2, false, {}}, why);
    if (!screen) {
      std::printf("window redraw: no window (%s)\n", why.c_str());
      return 1;
    }
    std::printf("window redraw: renderer \"%s\"\n", screen->rendererName());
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
      scene.alerts = &platform.alerts();
      scene.cache = &cache;

      const auto measure = [&](const char* what) {
        (void)screen->present(scene, {}, why);  // the first frame of a screen fills the caches
        const auto shown = timeIt([&] { (void)screen->present(scene, {}, why); }, 200);
        cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 640, 960);
        const auto drawn = timeIt(
            [&] {
              cairo_t* cr = cairo_create(image);
              render::draw(cr, scene, 2);
              cairo_destroy(cr);
            },
            200);
        cairo_surface_destroy(image);
        std::printf("window redraw at 2x, %-34s: present median %.2f ms (p90 %.2f), of which drawing %.2f ms\n", what,
                    windowbench::percentile(shown, 50), windowbench::percentile(shown, 90), windowbench::percentile(drawn, 50));
      };
      measure("main screen under the welcome alert");
      // The panels a call goes through, stacked as the app stacks them.
      platform.alerts().clear();
      vc.Menu();
      vc.ui.Text.setText("Mum");
      vc.Next1(nullptr);
      measure("call setup");
      vc.Start();
      vc.Now();
      measure("incoming call");
      // A shake frame shows the last frame again, moved: no drawing.
      const auto shaken = timeIt([&] { (void)screen->reshow({5, 0}, why); }, 200);
      std::printf("window redraw at 2x, %-34s: reshow median %.2f ms (p90 %.2f)\n", "incoming call, a shake frame",
                  windowbench::percentile(shaken, 50), windowbench::percentile(shaken, 90));
      vc.answer();
      measure("in call");
      platform.silence();
    }
    std::filesystem::remove_all(scratch);
  }
  SDL_Quit();
  return 0;
}
