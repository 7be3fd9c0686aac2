// Time from the start of the `pellimore` process to its first frame on the screen, under Xvfb. The app is
// told (PELLIMORE_EXIT_AFTER_FIRST_FRAME) to say so on its standard output once the frame is presented,
// and to quit.
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench/window_bench_support.h"
#include "tests/e2e/support/Process.h"
#include "tests/e2e/support/XSession.h"

namespace fs = std::filesystem;
using namespace std::chrono;

int main() {
  auto x = windowbench::privateDisplay("window start-up");
  if (!x) return 0;
  std::string why;
  const fs::path dir = fs::temp_directory_path() / ("pellimore-bench-startup-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  // A store past the first launch's prompts, so every run draws the plain main screen.
  std::ofstream(dir / "seed.script") << "launch\nalert OK\nalert \"i will change it\"\nquit\n";
  e2e::run({PELLIMORE_BINARY, "--headless", "--script", (dir / "seed.script").string(), "--defaults",
            (dir / "defaults.sqlite3").string()},
           milliseconds(20000));

  e2e::Env env = x->env();
  env["PELLIMORE_EXIT_AFTER_FIRST_FRAME"] = "1";
  env["SDL_AUDIODRIVER"] = "dummy";
  std::vector<double> ms;
  const int runs = 15;
  for (int i = 0; i < runs + 1; ++i) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return 1;
    const auto start = steady_clock::now();
    e2e::Process app({PELLIMORE_BINARY, "--scale", "2", "--defaults", (dir / "defaults.sqlite3").string()}, env,
                     dir / "app.log", -1, fds[1]);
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
    if (said.rfind("first frame", 0) != 0) {
      std::printf("window start-up: the app showed no frame (see %s)\n", (dir / "app.log").c_str());
      return 1;
    }
    if (i > 0) ms.push_back(elapsed);  // the first run warms the disk cache
  }
  fs::remove_all(dir);
  std::printf("window start-up, process start to first frame on screen (Xvfb, 2x, %d runs): median %.1f ms, "
              "min %.1f ms, p90 %.1f ms\n",
              runs, windowbench::percentile(ms, 50), windowbench::percentile(ms, 0), windowbench::percentile(ms, 90));
  return 0;
}
