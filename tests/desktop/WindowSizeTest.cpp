// SPDX-License-Identifier: GPL-3.0-or-later
// The window opens at a size that fits the display, and F11 fills the display and gives it back, with no
// window manager to ask (a private X server, as a kiosk or a bare X session has it).
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <thread>

#include "host/window/AppId.h"
#include "tests/e2e/support/Process.h"
#include "tests/e2e/support/Waiting.h"
#include "tests/e2e/support/XSession.h"

namespace {

namespace fs = std::filesystem;
using namespace e2e;
using std::chrono::milliseconds;

struct Size {
  int width = 0, height = 0;
};

std::optional<Size> geometry(const XServer& x, const std::string& window) {
  const RunResult r = run({"xdotool", "getwindowgeometry", window}, milliseconds(5000), x.env());
  const auto at = r.output.find("Geometry: ");
  if (r.status != 0 || at == std::string::npos) return std::nullopt;
  Size s;
  char by = 0;
  std::istringstream(r.output.substr(at + 10)) >> s.width >> by >> s.height;
  return s;
}

TEST(WindowSize, TheLargestScaleThatFitsAndF11BothWays) {
  struct Case {
    const char* screen;
    int width, height;
  };
  // No window manager: no title bar, the whole screen is usable.
  const Case cases[] = {{"1280x1024", 640, 960}, {"1280x800", 320, 480}, {"360x720", 360, 720}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.screen);
    std::string why;
    bool missing = false;
    auto x = XServer::start(why, missing, c.screen);
    if (missing) GTEST_SKIP() << why;
    ASSERT_TRUE(x) << why;
    const fs::path dir = fs::temp_directory_path() / ("pellimore-size-" + std::to_string(::getpid()) + "-" + c.screen);
    fs::remove_all(dir);
    fs::create_directories(dir);
    Process app({PELLIMORE_BINARY, "--defaults", (dir / "defaults.sqlite3").string()},
                {{"DISPLAY", x->display()}, {"SDL_VIDEODRIVER", "x11"}, {"WAYLAND_DISPLAY", ""}, {"SDL_AUDIODRIVER", "dummy"},
                 {"DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/pellimore-size"},
                 {"DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/pellimore-size"}},
                dir / "app.log");
    const auto window = x->findWindow("Pellimore", milliseconds(15000));
    ASSERT_TRUE(window) << "no window";
    std::optional<Size> size;
    EXPECT_TRUE(eventually([&] { return (size = geometry(*x, *window)) && size->width == c.width && size->height == c.height; },
                           milliseconds(5000)))
        << "opened at " << (size ? size->width : 0) << " x " << (size ? size->height : 0);

    // The desktop finds the launcher entry by the window's class: it is the entry's name.
    const RunResult wmClass = run({"xprop", "-id", *window, "WM_CLASS"}, milliseconds(5000), x->env());
    EXPECT_NE(wmClass.output.find(std::string("\"") + window::kAppId + "\""), std::string::npos)
        << "xprop: " << wmClass.output;

    ASSERT_EQ(run({"xdotool", "key", "--window", *window, "F11"}, milliseconds(5000), x->env()).status, 0);
    Size screen;
    std::istringstream(c.screen) >> screen.width >> std::ws;
    std::string rest(c.screen);
    screen.height = std::stoi(rest.substr(rest.find('x') + 1));
    EXPECT_TRUE(eventually([&] { return (size = geometry(*x, *window)) && size->width == screen.width && size->height == screen.height; },
                           milliseconds(5000)))
        << "F11 left it at " << (size ? size->width : 0) << " x " << (size ? size->height : 0);
    ASSERT_EQ(run({"xdotool", "key", "--window", *window, "F11"}, milliseconds(5000), x->env()).status, 0);
    EXPECT_TRUE(eventually([&] { return (size = geometry(*x, *window)) && size->width == c.width && size->height == c.height; },
                           milliseconds(5000)))
        << "F11 again left it at " << (size ? size->width : 0) << " x " << (size ? size->height : 0);

    app.signal(SIGTERM);
    const auto status = app.wait(milliseconds(5000));
    ASSERT_TRUE(status);
    EXPECT_EQ(*status, 0);
    if (!HasFailure()) fs::remove_all(dir);
  }
}

// Started with --fullscreen, the window covers the display from its first frame, and every F11 after
// gives the window back or fills the display again: with no window manager to ask (the window covers
// the display itself) and under a real one (Openbox, which is asked).
TEST(WindowSize, StartedFullscreenItFillsTheDisplayAndEveryF11Toggles) {
  for (const bool withManager : {false, true}) {
    SCOPED_TRACE(withManager ? "under Openbox" : "no window manager");
    std::string why;
    bool missing = false;
    auto x = XServer::start(why, missing, "1280x1024");
    if (missing) GTEST_SKIP() << why;
    ASSERT_TRUE(x) << why;
    const fs::path dir = fs::temp_directory_path() / ("pellimore-size-full-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::unique_ptr<Process> manager;
    if (withManager) {
      if (findProgram("openbox").empty()) {
        std::printf("[ skipped  ] no openbox: the window manager's half is not run\n");
        continue;
      }
      manager = std::make_unique<Process>(std::vector<std::string>{"openbox", "--sm-disable"}, x->env(), dir / "openbox.log");
      // Openbox is there once it names itself on the root window.
      ASSERT_TRUE(eventually([&] {
        return run({"xprop", "-root", "_NET_SUPPORTING_WM_CHECK"}, milliseconds(5000), x->env()).output.find("window id") !=
               std::string::npos;
      }, milliseconds(10000))) << "openbox did not start";
    }
    Process app({PELLIMORE_BINARY, "--fullscreen", "--defaults", (dir / "defaults.sqlite3").string()},
                {{"DISPLAY", x->display()}, {"SDL_VIDEODRIVER", "x11"}, {"WAYLAND_DISPLAY", ""}, {"SDL_AUDIODRIVER", "dummy"},
                 {"DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/pellimore-size"},
                 {"DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/pellimore-size"}},
                dir / "app.log");
    const auto window = x->findWindow("Pellimore", milliseconds(15000));
    ASSERT_TRUE(window) << "no window";
    std::optional<Size> size;
    auto is = [&](int width, int height) {
      return eventually([&] { return (size = geometry(*x, *window)) && size->width == width && size->height == height; },
                        milliseconds(5000));
    };
    EXPECT_TRUE(is(1280, 1024)) << "opened at " << (size ? size->width : 0) << " x " << (size ? size->height : 0);
    for (int toggle = 1; toggle <= 3; ++toggle) {
      ASSERT_EQ(run({"xdotool", "key", "--window", *window, "F11"}, milliseconds(5000), x->env()).status, 0);
      const bool windowed = toggle % 2 == 1;
      EXPECT_TRUE(windowed ? is(640, 960) : is(1280, 1024))
          << "F11 number " << toggle << " left it at " << (size ? size->width : 0) << " x " << (size ? size->height : 0);
    }
    app.signal(SIGTERM);
    const auto status = app.wait(milliseconds(5000));
    ASSERT_TRUE(status);
    EXPECT_EQ(*status, 0);
    if (!HasFailure()) fs::remove_all(dir);
  }
}

}  // namespace
