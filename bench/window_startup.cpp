// SPDX-License-Identifier: GPL-3.0-or-later
// Time from the start of a process to its first frame on the screen, under Xvfb, for the app at 2x and for
// the reference (SDL + Cairo + Pango drawing one line of text), run alternately so that both see the same
// machine. The app is told (PELLIMORE_EXIT_AFTER_FIRST_FRAME) to say so on its standard output once the
// frame is presented, and to quit; the reference always does.
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "bench/Figures.h"
#include "bench/window_bench_support.h"
#include "tests/e2e/support/Process.h"
#include "tests/e2e/support/XSession.h"

namespace fs = std::filesystem;
using namespace std::chrono;

namespace {

// Milliseconds from the start of `argv` to its "first frame" line; none when it showed none.
std::optional<double> firstFrame(const std::vector<std::string>& argv, const e2e::Env& env, const fs::path& log) {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return std::nullopt;
  const auto start = steady_clock::now();
  e2e::Process app(argv, env, log, -1, fds[1]);
  ::close(fds[1]);
  std::string said;
  pollfd p{fds[0], POLLIN, 0};
  while (said.find('\n') == std::string::npos && ::poll(&p, 1, 20000) > 0) {
    char buf[64];
    const ssize_t n = ::read(fds[0], buf, sizeof buf);
    if (n <= 0) break;
    said.append(buf, static_cast<std::size_t>(n));
  }
  const double elapsed = duration<double, std::milli>(steady_clock::now() - start).count();
  ::close(fds[0]);
  app.wait(milliseconds(5000));
  if (said.rfind("first frame", 0) != 0) return std::nullopt;
  return elapsed;
}

}  // namespace

int main() {
  auto x = windowbench::privateDisplay("window start-up");
  if (!x) return 0;
  const fs::path dir = fs::temp_directory_path() / ("pellimore-bench-startup-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  // A store past the first launch's prompts, so every run draws the main screen: from the third launch on
  // under the rating prompt, which comes back at each launch until it is answered.
  std::ofstream(dir / "seed.script") << "launch\nalert OK\nalert \"i will change it\"\nquit\n";
  e2e::run({PELLIMORE_BINARY, "--headless", "--script", (dir / "seed.script").string(), "--defaults",
            (dir / "defaults.sqlite3").string()},
           milliseconds(20000));

  e2e::Env env = x->env();
  env["PELLIMORE_EXIT_AFTER_FIRST_FRAME"] = "1";
  env["SDL_AUDIODRIVER"] = "dummy";
  const std::vector<std::string> app{PELLIMORE_BINARY, "--scale", "2", "--defaults", (dir / "defaults.sqlite3").string()};
  const std::vector<std::string> reference{REFERENCE_FIRST_FRAME};
  std::vector<double> ours, theirs;
  const int runs = 15;
  for (int i = 0; i < runs + 1; ++i) {
    const auto a = firstFrame(app, env, dir / "app.log");
    const auto r = firstFrame(reference, env, dir / "reference.log");
    if (!a || !r) {
      std::printf("window start-up: %s showed no frame (see %s)\n", a ? "the reference" : "the app",
                  (dir / (a ? "reference.log" : "app.log")).c_str());
      return 1;
    }
    if (i == 0) continue;  // the first run warms the disk cache
    ours.push_back(*a);
    theirs.push_back(*r);
  }
  fs::remove_all(dir);
  using windowbench::percentile;
  std::printf("window start-up, process start to first frame on screen (Xvfb, 2x, %d runs each): app median %.1f ms "
              "(min %.1f, p90 %.1f), reference median %.1f ms (min %.1f, p90 %.1f)\n",
              runs, percentile(ours, 50), percentile(ours, 0), percentile(ours, 90), percentile(theirs, 50),
              percentile(theirs, 0), percentile(theirs, 90));
  bench::figure("process start -> first frame, 2x (median; target <= 1.15x)", percentile(ours, 50),
                percentile(theirs, 50), "ms");
  return 0;
}
