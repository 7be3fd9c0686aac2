// SPDX-License-Identifier: GPL-3.0-or-later
// How late timers fire in the window's loop: the loop waits in SDL's event wait (x11, under Xvfb, a window
// open) until the next deadline, then fires what is due, as the window host does. 1000 fires of a repeating
// 7 ms timer and 1000 one-shot timers of 1 to 20 ms; lateness is the time of the fire past its due time.
#include <SDL.h>
#include <unistd.h>

#include <cstdio>
#include <random>
#include <vector>

#include "bench/window_bench_support.h"
#include "host/window/EventWait.h"
#include "host/window/SdlScreen.h"
#include "host/window/WindowObserver.h"
#include "platform/toolkit/Platform.h"
#include "platform/core/Timer.h"
#include "tests/e2e/support/XSession.h"

namespace {

void report(const char* what, const std::vector<double>& lateMs) {
  std::printf("window loop, %s: %zu fires, lateness median %.3f ms, p99 %.3f ms, max %.3f ms\n", what, lateMs.size(),
              windowbench::percentile(lateMs, 50), windowbench::percentile(lateMs, 99), windowbench::percentile(lateMs, 100));
}

// Runs the loop until `done`.
template <class Done>
void loop(kit::RunLoop& runLoop, const kit::Clock& clock, Done done) {
  while (!done()) {
    SDL_Event e;
    if (window::waitForEvent(e, clock, runLoop.nextDue()))
      while (SDL_PollEvent(&e)) {
      }
    runLoop.fireDueTimers();
  }
}

}  // namespace

int main() {
  auto x = windowbench::privateDisplay("window timers");
  if (!x) return 0;
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    std::printf("window timers: no display (%s)\n", SDL_GetError());
    return 1;
  }
  {
    auto opened = window::SdlScreen::open(window::ScreenOptions{2, false, {}});
    if (!opened) {
      std::printf("window timers: no window (%s)\n", opened.error().message.c_str());
      return 1;
    }
    const std::unique_ptr<window::SdlScreen> screen = std::move(*opened);
    kit::SteadyClock clock;
    window::WindowObserver observer;
    kit::SilentAudioOutput audio;
    kit::RecordingURLOpener urls;
    const auto scratch = std::filesystem::temp_directory_path() / ("pellimore-bench-timers-" + std::to_string(::getpid()));
    kit::PlatformConfig paths;
    paths.resources = scratch;
    paths.defaults = scratch / "defaults.sqlite3";
    kit::Platform platform(paths, clock, observer, audio, urls);
    kit::RunLoop& runLoop = platform.runLoop();

    // A repeating timer keeps its schedule: its n-th fire is due at start + n * interval.
    std::vector<double> late;
    const kit::Nanos interval = std::chrono::milliseconds(7);
    const kit::Nanos start = clock.now();
    kit::Timer repeating = kit::Timer::scheduledTimerWithTimeInterval(
        kit::nanosToSeconds(interval),
        [&] { late.push_back(kit::nanosToSeconds(clock.now() - (start + interval * long(late.size() + 1))) * 1000); },
        "bench", kit::Repeats::Yes);
    loop(runLoop, clock, [&] { return late.size() >= 1000; });
    repeating.invalidate();
    report("repeating 7 ms timer", late);

    std::vector<double> lateOnce;
    std::mt19937 random(7);
    std::uniform_int_distribution<int> micros(1000, 20000);
    int pending = 0;
    auto arm = [&] {
      const kit::Nanos wait = std::chrono::microseconds(micros(random));
      const kit::Nanos due = clock.now() + wait;
      ++pending;
      kit::Timer::scheduledTimerWithTimeInterval(
          kit::nanosToSeconds(wait),
          [&, due] {
            lateOnce.push_back(kit::nanosToSeconds(clock.now() - due) * 1000);
            --pending;
          },
          "bench-once", kit::Repeats::No);
    };
    while (lateOnce.size() < 1000) {
      if (pending == 0) arm();
      loop(runLoop, clock, [&] { return pending == 0; });
    }
    report("one-shot timers of 1 to 20 ms", lateOnce);
    std::filesystem::remove_all(scratch);
  }
  SDL_Quit();
  return 0;
}
