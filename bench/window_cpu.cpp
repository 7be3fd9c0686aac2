// SPDX-License-Identifier: GPL-3.0-or-later
// CPU used by the window app while it waits for a staged call on the waiting panel, and while it rings
// (the ringtone on SDL's dummy audio device, the shake of each vibration), beside the reference for ringing:
// a window and an audio callback looping a buffer on the same device. Measured from /proc for the whole
// process, all threads, under Xvfb. PELLIMORE_BENCH_SECONDS shortens the 60-second periods.
#include <unistd.h>

#include <csignal>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <thread>

#include "bench/Figures.h"
#include "bench/window_bench_support.h"
#include "tests/e2e/support/CallDriver.h"

namespace fs = std::filesystem;
using namespace std::chrono;

namespace {

// The share of one core the app used over `seconds` from now.
double cpuShare(e2e::Process& app, double seconds) {
  const double before = app.cpuSeconds();
  const auto start = steady_clock::now();
  std::this_thread::sleep_for(duration<double>(seconds));
  const double wall = duration<double>(steady_clock::now() - start).count();
  return (app.cpuSeconds() - before) / wall * 100.0;
}

bool measure(const e2e::XServer& x, int delayRow, bool ring, double period, double& share, std::string& why) {
  const fs::path dir = fs::temp_directory_path() / ("pellimore-bench-cpu-" + std::to_string(::getpid()) + (ring ? "-ring" : "-wait"));
  e2e::CallDriver driver(PELLIMORE_BINARY, x, dir);
  if (!driver.prepare(delayRow, why) || !driver.launch({{"SDL_AUDIODRIVER", "dummy"}}, why) || !driver.stageCall(delayRow, why))
    return false;
  if (ring) {
    if (!driver.waitFor("incoming", e2e::kWholeScreen, milliseconds(15000), 16)) {
      why = "the call did not ring";
      return false;
    }
  } else {
    std::this_thread::sleep_for(std::chrono::seconds(6));  // past the indicator's five seconds
    if (!driver.waitFor("waiting-still", e2e::kWholeScreen, milliseconds(5000))) {
      why = "the waiting panel is not still";
      return false;
    }
  }
  share = cpuShare(driver.app(), period);
  fs::remove_all(dir);
  return true;
}

// The reference's share of a core over `seconds`, once its sound is under way.
double referenceShare(const e2e::XServer& x, double seconds) {
  e2e::Env env = x.env();
  env["SDL_AUDIODRIVER"] = "dummy";
  e2e::Process reference({REFERENCE_RINGING}, env, fs::temp_directory_path() / "pellimore-bench-reference-ringing.log");
  std::this_thread::sleep_for(std::chrono::seconds(1));
  const double share = cpuShare(reference, seconds);
  reference.signal(SIGTERM);
  reference.wait(milliseconds(5000));
  return share;
}

}  // namespace

int main() {
  auto x = windowbench::privateDisplay("window CPU");
  if (!x) return 0;
  std::string why;
  const double seconds = windowbench::benchSeconds(60);
  double waiting = 0, ringing = 0;
  // Row 12 is "2:00 mins": the call stays away for the whole measurement.
  if (!measure(*x, 12, false, seconds, waiting, why)) {
    std::printf("window CPU while waiting: failed (%s)\n", why.c_str());
    return 1;
  }
  std::printf("window CPU while waiting on the waiting panel (%.0f s): %.3f %% of one core\n", seconds, waiting);
  if (!measure(*x, 0, true, seconds, ringing, why)) {
    std::printf("window CPU while ringing: failed (%s)\n", why.c_str());
    return 1;
  }
  const double reference = referenceShare(*x, seconds);
  std::printf("window CPU while ringing (%.0f s, dummy audio device): %.3f %% of one core; reference %.3f %%\n",
              seconds, ringing, reference);
  bench::figure("CPU while ringing (shake, ringtone, pulse; target <= 3x)", ringing, reference, "% of a core", 2);
  return 0;
}
