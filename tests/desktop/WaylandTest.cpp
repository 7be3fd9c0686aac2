// The window on Wayland compositors, without X11: phoc (the phone shell's compositor, wlroots, headless
// with the pixman renderer) shows the app natively, and the screen it shows is the headless host's
// snapshot of it; Weston's headless backend offers no seat, which SDL 2.26 cannot start without, and the
// app says so instead of crashing.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <thread>

#include "tests/e2e/support/Pixels.h"
#include "tests/e2e/support/Process.h"

namespace {

namespace fs = std::filesystem;
using namespace e2e;
using std::chrono::milliseconds;

bool isSocket(const fs::path& p) {
  struct stat st {};
  return ::stat(p.c_str(), &st) == 0 && S_ISSOCK(st.st_mode);
}

std::string readFile(const fs::path& p) {
  std::ifstream in(p);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

template <class F>
bool eventually(F condition, milliseconds limit) {
  const auto until = std::chrono::steady_clock::now() + limit;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(milliseconds(50));
  }
  return true;
}

class Wayland : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("pellimore-wayland-" + std::to_string(::getpid()) + "-" + std::to_string(s_count++));
    fs::remove_all(dir);
    fs::create_directories(dir / "runtime");
    fs::permissions(dir / "runtime", fs::perms::owner_all);
  }
  void TearDown() override {
    app.reset();
    seat.reset();
    compositor.reset();
    if (!HasFailure()) fs::remove_all(dir);
  }

  // What every client of the private compositor gets: its runtime folder, no X display, no buses.
  [[nodiscard]] Env clientEnv(const std::string& socket) const {
    return {{"XDG_RUNTIME_DIR", (dir / "runtime").string()}, {"WAYLAND_DISPLAY", socket}, {"DISPLAY", ""},
            {"SDL_VIDEODRIVER", ""}, {"SDL_AUDIODRIVER", "dummy"},
            {"DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/pellimore-wayland"},
            {"DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/pellimore-wayland"}};
  }

  // A store past the launch prompts, and the headless snapshot of the main screen at 2x.
  void prepare() {
    std::ofstream(dir / "seed.script") << "launch\nalert OK\nalert \"i will change it\"\nquit\n";
    auto r = run({PELLIMORE_BINARY, "--headless", "--script", (dir / "seed.script").string(), "--defaults",
                  (dir / "defaults.sqlite3").string()},
                 milliseconds(20000));
    ASSERT_EQ(r.status, 0) << r.output;
    fs::copy_file(dir / "defaults.sqlite3", dir / "reference.sqlite3");
    std::ofstream(dir / "reference.script") << "launch\nsnapshot " << (dir / "main.png").string() << "\nquit\n";
    r = run({PELLIMORE_BINARY, "--headless", "--script", (dir / "reference.script").string(), "--defaults",
             (dir / "reference.sqlite3").string()},
            milliseconds(20000));
    ASSERT_EQ(r.status, 0) << r.output;
  }

  void startApp(const std::string& socket) {
    app = std::make_unique<Process>(std::vector<std::string>{PELLIMORE_BINARY, "--defaults", (dir / "defaults.sqlite3").string()},
                                    clientEnv(socket), dir / "app.log");
  }

  static inline int s_count = 0;
  fs::path dir;
  std::unique_ptr<Process> compositor, seat, app;
};

TEST_F(Wayland, PhocShowsTheAppNativelyAsTheHeadlessSnapshotShowsIt) {
  for (const char* tool : {"phoc", "grim"})
    if (findProgram(tool).empty()) GTEST_SKIP() << tool << " is not installed";
  prepare();
  // One portrait output of the phone screen at 2x; no XWayland, so the app can only be a Wayland client.
  std::ofstream(dir / "phoc.ini") << "[core]\nxwayland=false\n\n[output:HEADLESS-1]\nmode=640x960\n";
  Env env = clientEnv("");
  env.erase("WAYLAND_DISPLAY");
  env.insert({{"WLR_BACKENDS", "headless"}, {"WLR_RENDERER", "pixman"}, {"WLR_LIBINPUT_NO_DEVICES", "1"},
              {"GSETTINGS_BACKEND", "memory"}});
  compositor = std::make_unique<Process>(std::vector<std::string>{"phoc", "-C", (dir / "phoc.ini").string()}, env,
                                         dir / "phoc.log");
  ASSERT_TRUE(eventually([&] { return isSocket(dir / "runtime" / "wayland-0"); }, milliseconds(10000)))
      << readFile(dir / "phoc.log");
  seat = std::make_unique<Process>(std::vector<std::string>{PELLIMORE_GIVE_SEAT}, clientEnv("wayland-0"), dir / "seat.log");
  ASSERT_TRUE(eventually([&] { return readFile(dir / "seat.log").find("seat") == 0; }, milliseconds(10000)))
      << readFile(dir / "seat.log");

  startApp("wayland-0");
  const Image reference = Image::fromPng(dir / "main.png");
  ASSERT_FALSE(reference.empty());
  double last = 1;
  const bool drawn = eventually(
      [&] {
        if (run({"grim", (dir / "shot.png").string()}, milliseconds(10000), clientEnv("wayland-0")).status != 0) return false;
        const Image shot = Image::fromPng(dir / "shot.png");
        last = difference(shot, reference, whole(reference));
        return last < 0.002;  // the compositor's own cursor covers a few pixels
      },
      milliseconds(15000));
  EXPECT_TRUE(drawn) << "the compositor's picture differs from the snapshot in " << last * 100
                     << " % of its pixels (see " << (dir / "shot.png").string() << ")\n" << readFile(dir / "app.log");

  app->signal(SIGTERM);
  const auto status = app->wait(milliseconds(5000));
  ASSERT_TRUE(status) << "the app did not end";
  EXPECT_EQ(*status, 0) << readFile(dir / "app.log");
}

TEST_F(Wayland, WestonsHeadlessBackendHasNoSeatAndTheAppSaysSo) {
  if (findProgram("weston").empty()) GTEST_SKIP() << "weston is not installed";
  Env env = clientEnv("");
  env.erase("WAYLAND_DISPLAY");
  compositor = std::make_unique<Process>(
      std::vector<std::string>{"weston", "--backend=headless-backend.so", "--socket=pellimore-weston", "--idle-time=0",
                               "--no-config", "--shell=kiosk-shell.so"},
      env, dir / "weston.log");
  ASSERT_TRUE(eventually([&] { return isSocket(dir / "runtime" / "pellimore-weston"); }, milliseconds(10000)))
      << readFile(dir / "weston.log");
  startApp("pellimore-weston");
  const auto status = app->wait(milliseconds(10000));
  ASSERT_TRUE(status) << "the app neither ran nor ended";
  EXPECT_EQ(*status, 2) << readFile(dir / "app.log");
  EXPECT_NE(readFile(dir / "app.log").find("offers no seat"), std::string::npos) << readFile(dir / "app.log");
}

}  // namespace
