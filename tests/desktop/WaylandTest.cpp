// SPDX-License-Identifier: GPL-3.0-or-later
// The window on Wayland compositors, without X11: phoc (the phone shell's compositor, wlroots, headless
// with the pixman renderer) shows the app natively, and the screen it shows is the headless host's
// snapshot of it, and so does Weston nested in a private X server (whose pointer and keyboard are its
// seat); Weston's headless backend offers no seat, which SDL 2.26 cannot start without, and the app says so
// instead of crashing.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <functional>
#include <sstream>
#include <utility>
#include <thread>

#include "host/window/AppId.h"
#include "host/window/Shake.h"
#include "host/window/SingleInstance.h"
#include "platform/people/AddressBook.h"
#include "render/AlertLayout.h"
#include "platform/toolkit/StatusBar.h"
#include "tests/e2e/support/Pixels.h"
#include "tests/e2e/support/PrivateBus.h"
#include "tests/e2e/support/Process.h"
#include "tests/e2e/support/Waiting.h"
#include "tests/e2e/support/XSession.h"

namespace {

namespace fs = std::filesystem;
using namespace e2e;
using std::chrono::milliseconds;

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
  // Leak checking is off for them: SDL's Wayland driver and the modules it loads and unloads again (EGL,
  // decorations) keep allocations to the end that LeakSanitizer cannot even name, their library being
  // gone; our own code is leak-checked by every other test of the sanitized suite.
  [[nodiscard]] Env clientEnv(const std::string& socket) const {
    return {{"XDG_RUNTIME_DIR", (dir / "runtime").string()}, {"WAYLAND_DISPLAY", socket}, {"DISPLAY", ""},
            {"SDL_VIDEODRIVER", ""}, {"SDL_AUDIODRIVER", "dummy"},
            {"DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/pellimore-wayland"},
            {"DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/pellimore-wayland"},
            {"ASAN_OPTIONS", "detect_leaks=0"}};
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

  // phoc with one portrait output of the phone screen at 2x and no XWayland (so the app can only be a
  // Wayland client), and a seat given to it by a virtual pointer that clicks what is written to `clicks`.
  // The output is `mode` pixels at `scale` (a 640 x 960 one at 1 shows the 2x window of 320 x 480 points).
  void startPhoc(const std::string& mode = "640x960", const std::string& scale = "1") {
    std::ofstream(dir / "phoc.ini") << "[core]\nxwayland=false\n\n[output:HEADLESS-1]\nmode=" << mode << "\nscale=" << scale
                                    << "\n";
    Env env = clientEnv("");
    env.erase("WAYLAND_DISPLAY");
    // phoc says in its log which activation requests it takes, and with which token.
    env.insert({{"WLR_BACKENDS", "headless"}, {"WLR_RENDERER", "pixman"}, {"WLR_LIBINPUT_NO_DEVICES", "1"},
                {"GSETTINGS_BACKEND", "memory"}, {"G_MESSAGES_DEBUG", "phoc-xdg-activation-v1"}});
    compositor = std::make_unique<Process>(std::vector<std::string>{"phoc", "-C", (dir / "phoc.ini").string()}, env,
                                           dir / "phoc.log");
    ASSERT_TRUE(eventually([&] { return isSocket(dir / "runtime" / "wayland-0"); }, milliseconds(10000)))
        << readText(dir / "phoc.log");
    clicks = dir / "clicks";
    ASSERT_EQ(::mkfifo(clicks.c_str(), 0600), 0);
    seat = std::make_unique<Process>(std::vector<std::string>{PELLIMORE_GIVE_SEAT, clicks.string()}, clientEnv("wayland-0"),
                                     dir / "seat.log");
    ASSERT_TRUE(eventually([&] { return readText(dir / "seat.log").find("seat") == 0; }, milliseconds(10000)))
        << readText(dir / "seat.log");
  }

  [[nodiscard]] Image shot() const {
    if (run({"grim", (dir / "shot.png").string()}, milliseconds(10000), clientEnv("wayland-0")).status != 0) return {};
    return Image::fromPng(dir / "shot.png");
  }

  // A click at a point of the phone screen (the window fills the 2x output); returns once the picture
  // has changed (or after a few seconds, for the test's checks to tell what went wrong).
  void click(float x, float y) {
    const Image before = shot();
    std::ofstream(clicks) << "click " << static_cast<int>(x * 2) << ' ' << static_cast<int>(y * 2) << " 640 960\n";
    eventually([&] { return before.empty() || difference(shot(), before, whole(before)) > 0.005; }, milliseconds(5000));
    std::this_thread::sleep_for(milliseconds(300));  // what moves (the wheel settling) comes to rest
  }

  // Whose status bar the screen shows: the shell's above a window (none of ours), or ours, fullscreen.
  enum class Bar { Shell, Ours };

  // Waits until `take` gives what the headless snapshot of the main screen shows (a compositor's own cursor
  // may cover a few pixels), then ends the app with SIGTERM, which it answers with status 0. Fullscreen,
  // our status bar stands along the top with the machine's time, which the snapshot leaves out.
  void expectTheSnapshotThenACleanQuit(const std::function<Image()>& take, Bar bar = Bar::Shell) {
    const Image reference = Image::fromPng(dir / "main.png");
    ASSERT_FALSE(reference.empty());
    const int barHeight = static_cast<int>(kit::StatusBar::kHeight * 2);
    const Region strip{0, 0, reference.width, barHeight};
    const Region below = bar == Bar::Ours ? Region{0, barHeight, reference.width, reference.height - barHeight} : whole(reference);
    ASSERT_EQ(brightPixels(reference, strip, 200), 0) << "the snapshot shows no bar";
    double last = 1;
    const bool drawn = eventually(
        [&] {
          const Image picture = take();
          last = difference(picture, reference, below);
          // Ours: the time in white, and the signal, network and power.
          return last < 0.002 && (bar == Bar::Shell || brightPixels(picture, strip, 200) > 150);
        },
        milliseconds(15000));
    EXPECT_TRUE(drawn) << "the compositor's picture differs from the snapshot in " << last * 100
                       << " % of its pixels (see " << dir.string() << ")\n" << readText(dir / "app.log");
    app->signal(SIGTERM);
    const auto status = app->wait(milliseconds(5000));
    ASSERT_TRUE(status) << "the app did not end";
    EXPECT_EQ(*status, 0) << readText(dir / "app.log");
  }

  // Where element `id` lies on a screen of `screen` points, as the headless host lays it out (under our
  // status bar, as the app fullscreen shows it).
  [[nodiscard]] kit::Point centreOf(const std::string& id, const std::string& screen) const {
    std::ofstream(dir / "where.script") << "statusbar shown\nlaunch\nwhere " << id << "\nquit\n";
    fs::copy_file(dir / "reference.sqlite3", dir / "where.sqlite3", fs::copy_options::overwrite_existing);
    const auto r = run({PELLIMORE_BINARY, "--headless", "--screen", screen, "--script", (dir / "where.script").string(),
                        "--defaults", (dir / "where.sqlite3").string()},
                       milliseconds(20000));
    const auto at = r.output.find("\"frame\":[");
    float x = -1, y = -1, w = 0, h = 0;
    if (at != std::string::npos) std::sscanf(r.output.c_str() + at, "\"frame\":[%f,%f,%f,%f]", &x, &y, &w, &h);
    return {x + w / 2, y + h / 2};
  }

  // A click at a point of a phone screen shown at `scale` on an output of `width` x `height` pixels.
  void clickAt(kit::Point p, float scale, int width, int height) {
    const Image before = shot();
    std::ofstream(clicks) << "click " << static_cast<int>(p.x * scale) << ' ' << static_cast<int>(p.y * scale) << ' ' << width
                          << ' ' << height << "\n";
    eventually([&] { return before.empty() || difference(shot(), before, whole(before)) > 0.002; }, milliseconds(5000));
    std::this_thread::sleep_for(milliseconds(300));
  }

  // The rows of `image` in which every pixel is black: a band the app leaves uncovered.
  static int blackRows(const Image& image) {
    int rows = 0;
    for (int y = 0; y < image.height; ++y)
      rows += litPixels(image, Region{0, y, image.width, 1}) == 0;
    return rows;
  }

  // The machine's local time to the minute, as the headless host's `time` takes it, and how many seconds
  // of the minute have passed.
  struct ClockReading {
    std::string minute;
    int second = 0;
  };
  static ClockReading clockNow(int minutesLater = 0) {
    const std::time_t now = std::time(nullptr) + std::time_t(minutesLater) * 60;
    std::tm local{};
    localtime_r(&now, &local);
    char text[8];
    std::strftime(text, sizeof text, "%H:%M", &local);
    return {text, local.tm_sec};
  }

  // A screenshot and the minute the machine's clock showed while it was taken. Not just after the minute
  // turns (the app may not have drawn the new one yet), and once more if it turned during the shot.
  [[nodiscard]] std::pair<Image, std::string> shotWithTheClock() const {
    for (int attempt = 0;; ++attempt) {
      ClockReading before = clockNow();
      if (before.second < 2) {
        std::this_thread::sleep_for(std::chrono::seconds(2 - before.second));
        before = clockNow();
      }
      Image picture = shot();
      if (clockNow().minute == before.minute || attempt == 1) return {std::move(picture), before.minute};
    }
  }

  // Our status bar on the incoming (`ringing`) and the in-call screenshot shows the minute the clock read
  // for each: its time is that of the headless snapshots of the same screens under our bar at that minute,
  // drawn at the output's `scale`, and not that of the minutes either side.
  void expectTheBarsTime(const Image& ringing, const std::string& ringingMinute, const Image& inCall,
                         const std::string& inCallMinute, const std::string& points, const std::string& scale) {
    const std::string minutes[] = {ringingMinute, inCallMinute};
    std::ostringstream script;
    script << "statusbar shown\nlaunch\nsend Start\nwait 20\n";
    auto snapshots = [&](const std::string& screen, const std::string& minute) {
      const int hour = std::stoi(minute.substr(0, 2)), min = std::stoi(minute.substr(3, 2));
      for (const int by : {-1, 0, 1}) {
        const int at = ((hour * 60 + min + by) % 1440 + 1440) % 1440;
        char text[8];
        std::snprintf(text, sizeof text, "%02d:%02d", at / 60, at % 60);
        script << "time " << text << "\nsnapshot " << (dir / (screen + std::to_string(by + 1) + ".png")).string() << ' ' << scale
               << "\n";
      }
    };
    snapshots("ringing-", minutes[0]);
    script << "send answer\n";
    snapshots("in-call-", minutes[1]);
    script << "quit\n";
    std::ofstream(dir / "bar.script") << script.str();
    fs::copy_file(dir / "reference.sqlite3", dir / "bar.sqlite3", fs::copy_options::overwrite_existing);
    const auto r = run({PELLIMORE_BINARY, "--headless", "--screen", points, "--script", (dir / "bar.script").string(), "--defaults",
                        (dir / "bar.sqlite3").string()},
                       milliseconds(20000));
    ASSERT_EQ(r.status, 0) << r.output;
    // The time's box along the bar's left end.
    const float k = std::stof(scale);
    const Region time{int(12 * k), 0, int(80 * k), int(kit::StatusBar::kHeight * k)};
    const std::pair<const Image*, std::string> screens[] = {{&ringing, "ringing-"}, {&inCall, "in-call-"}};
    for (std::size_t i = 0; i < 2; ++i) {
      SCOPED_TRACE(screens[i].second + minutes[i]);
      double d[3];  // from the minute before, the minute, the minute after
      for (int m = 0; m < 3; ++m) {
        const Image reference = Image::fromPng(dir / (screens[i].second + std::to_string(m) + ".png"));
        ASSERT_FALSE(reference.empty());
        // The screen shakes sideways while the phone vibrates (and for a moment after the call is
        // answered): the bar is compared where it lies in the shot.
        d[m] = bestMatch(*screens[i].first, reference, time, int(std::ceil(window::Shake::kAmplitude * k))).difference;
      }
      EXPECT_LT(d[1], 0.002) << "the bar does not show the machine's time, " << minutes[i] << " (see " << dir.string() << ")";
      EXPECT_GT(std::min(d[0], d[2]), d[1] + 0.002) << "the bar's time is as near a minute either side: " << d[0] << ", "
                                                     << d[1] << ", " << d[2] << " (see " << dir.string() << ")";
    }
  }

  // On a phone's output (`mode` pixels at `scale`, `points` the screen in points), the app fullscreen: the
  // incoming and the in-call screens cover every row (no black band above or below them), and our status
  // bar along their top shows the machine's time.
  void expectCallScreensWithoutBands(const std::string& mode, const std::string& scale, const std::string& points) {
    for (const char* tool : {"phoc", "grim"})
      if (findProgram(tool).empty()) GTEST_SKIP() << tool << " is not installed";
    prepare();
    if (HasFatalFailure()) return;
    std::ofstream(dir / "contacts.vcf") << "BEGIN:VCARD\r\nVERSION:3.0\r\nN:;Mum;;;\r\nFN:Mum\r\nEND:VCARD\r\n";
    const float k = std::stof(scale);
    const int width = std::stoi(mode), height = std::stoi(mode.substr(mode.find('x') + 1));
    // Where the app will put what is clicked, from the headless host on the same screen.
    const kit::Point incoming = centreOf("incomingButton", points), contacts = centreOf("contactsButton", points),
                     next = centreOf("nextButton", points), start = centreOf("startButton", points),
                     answer = centreOf("ANSWER", points);
    kit::Point wheel = centreOf("pickerView", points);
    wheel.y -= 38;  // the row above the one chosen: 5 seconds
    startPhoc(mode, scale);
    if (HasFatalFailure()) return;
    // The phone shell's compositor without a touch screen to tell: asked to fill the output, as on a phone.
    app = std::make_unique<Process>(std::vector<std::string>{PELLIMORE_BINARY, "--fullscreen", "--defaults",
                                                             (dir / "defaults.sqlite3").string(), "--contacts",
                                                             (dir / "contacts.vcf").string()},
                                    clientEnv("wayland-0"), dir / "app.log");
    ASSERT_TRUE(eventually([&] { return !shot().empty() && litPixels(shot(), whole(shot())) > 10000; }, milliseconds(10000)))
        << "nothing was shown: " << readText(dir / "app.log");
    const Image main = shot();
    EXPECT_EQ(main.width, width);
    EXPECT_EQ(main.height, height);
    clickAt(incoming, k, width, height);
    clickAt(contacts, k, width, height);
    std::this_thread::sleep_for(milliseconds(1000));  // the address book is read apart, and listed when read
    kit::Person mum;
    mum.firstName = "Mum";
    mum.section = "M";
    clickAt(render::sheet::personRowRect(kit::PeopleBook::fromPeople({mum}), 0, 0).center(), k, width, height);
    clickAt(next, k, width, height);
    clickAt(wheel, k, width, height);
    clickAt(start, k, width, height);
    std::this_thread::sleep_for(milliseconds(6000));  // it rings five seconds after Start
    const auto [ringing, ringingMinute] = shotWithTheClock();
    ringing.writePng(dir / "incoming.png");
    EXPECT_EQ(blackRows(ringing), 0) << "the incoming screen leaves black rows (see " << dir.string() << ")";
    clickAt(answer, k, width, height);
    const auto [inCall, inCallMinute] = shotWithTheClock();
    inCall.writePng(dir / "in-call.png");
    EXPECT_EQ(blackRows(inCall), 0) << "the in-call screen leaves black rows (see " << dir.string() << ")";
    EXPECT_GT(difference(inCall, ringing, whole(ringing)), 0.05) << "the call was not answered: " << readText(dir / "app.log");
    app->signal(SIGTERM);
    const auto status = app->wait(milliseconds(5000));
    ASSERT_TRUE(status) << "the app did not end";
    EXPECT_EQ(*status, 0) << readText(dir / "app.log");
    expectTheBarsTime(ringing, ringingMinute, inCall, inCallMinute, points, scale);
  }

  fs::path clicks;
  static inline int s_count = 0;
  fs::path dir;
  std::unique_ptr<Process> compositor, seat, app;
};

TEST_F(Wayland, PhocShowsTheAppNativelyAsTheHeadlessSnapshotShowsIt) {
  for (const char* tool : {"phoc", "grim"})
    if (findProgram(tool).empty()) GTEST_SKIP() << tool << " is not installed";
  prepare();
  startPhoc();
  if (HasFatalFailure()) return;

  startApp("wayland-0");
  expectTheSnapshotThenACleanQuit([&] { return shot(); });
}

// A phone's display: the window fills it, and the screens take its shape (360 x 720 points at 2x, 432 x
// 936 at 2.5).
TEST_F(Wayland, OnAPhonesOutputTheCallScreensFillEveryRowUnderOurBarWithTheClocksTime) { expectCallScreensWithoutBands("720x1440", "2", "360x720"); }
TEST_F(Wayland, OnAFractionallyScaledOutputTheCallScreensFillEveryRowUnderOurBarWithTheClocksTime) {
  expectCallScreensWithoutBands("1080x2340", "2.5", "432x936");
}

// The shell finds the launcher entry by the window's app id: it is the entry's name.
TEST_F(Wayland, TheWindowsAppIdIsTheLauncherEntrysName) {
  if (findProgram("phoc").empty()) GTEST_SKIP() << "phoc is not installed";
  prepare();
  startPhoc();
  if (HasFatalFailure()) return;
  Env env = clientEnv("wayland-0");
  env.insert({"WAYLAND_DEBUG", "client"});  // the protocol's requests go to the log
  app = std::make_unique<Process>(std::vector<std::string>{PELLIMORE_BINARY, "--defaults", (dir / "defaults.sqlite3").string()},
                                  env, dir / "app.log");
  EXPECT_TRUE(eventually([&] { return readText(dir / "app.log").find(".set_app_id(") != std::string::npos; },
                         milliseconds(15000)))
      << "no app id was set";
  const std::string log = readText(dir / "app.log");
  EXPECT_NE(log.find(std::string(".set_app_id(\"") + window::kAppId + "\")"), std::string::npos)
      << log.substr(log.find(".set_app_id("), 80);
}

// A whole call under phoc, clicked through by the virtual pointer: logind's inhibitor (a mock on a
// private system bus) is taken at Start and let go after End.
TEST_F(Wayland, UnderPhocACallHoldsTheSleepInhibitorFromStartToEnd) {
  if (findProgram("phoc").empty()) GTEST_SKIP() << "phoc is not installed";
  std::string why;
  bool missing = false;
  auto system = PrivateBus::start(PrivateBus::Kind::System, dir, why, missing);
  if (missing) GTEST_SKIP() << why;
  ASSERT_TRUE(system) << why;
  if (run({PrivateBus::python().string(), "-c", "import dbusmock"}, milliseconds(10000)).status != 0)
    GTEST_SKIP() << "python3-dbusmock is not installed";
  ASSERT_TRUE(system->mock("logind", "org.freedesktop.login1", why)) << why;
  const auto inhibitors = [&] {
    return system->call("org.freedesktop.login1", "/org/freedesktop/login1", "org.freedesktop.login1.Manager.ListInhibitors")
        .value_or("?");
  };
  prepare();
  // One contact, so that the name comes from the people picker (the virtual pointer cannot type).
  std::ofstream(dir / "contacts.vcf") << "BEGIN:VCARD\r\nVERSION:3.0\r\nN:;Mum;;;\r\nFN:Mum\r\nEND:VCARD\r\n";
  startPhoc();
  if (HasFatalFailure()) return;
  Env env = clientEnv("wayland-0");
  env["DBUS_SYSTEM_BUS_ADDRESS"] = system->address();
  app = std::make_unique<Process>(std::vector<std::string>{PELLIMORE_BINARY, "--defaults", (dir / "defaults.sqlite3").string(),
                                                           "--contacts", (dir / "contacts.vcf").string()},
                                  env, dir / "app.log");
  ASSERT_TRUE(eventually([&] { return !shot().empty() && litPixels(shot(), whole(shot())) > 10000; }, milliseconds(10000)))
      << "nothing was shown: " << readText(dir / "app.log");
  kit::Person mum;
  mum.firstName = "Mum";
  mum.section = "M";
  const kit::Point row = render::sheet::personRowRect(kit::PeopleBook::fromPeople({mum}), 0, 0).center();
  click(160, 228);  // Incoming call
  click(160, 208);  // Choose from Contacts
  click(row.x, row.y);
  click(160, 405);  // Next
  click(160, 94);   // the delay wheel's first row: 5 seconds
  EXPECT_EQ(inhibitors(), "(@a(ssssuu) [],)\n") << "held before Start";
  click(160, 405);  // Start
  EXPECT_TRUE(eventually([&] { return inhibitors().find("'Pellimore'") != std::string::npos; }, milliseconds(5000)))
      << "no inhibitor after Start: " << inhibitors() << "\n" << readText(dir / "app.log");
  std::this_thread::sleep_for(milliseconds(6500));  // it rings five seconds after Start
  click(240, 394);  // Answer
  EXPECT_NE(inhibitors().find("'Pellimore'"), std::string::npos) << "let go during the call";
  click(160, 420);  // End
  EXPECT_TRUE(eventually([&] { return inhibitors() == "(@a(ssssuu) [],)\n"; }, milliseconds(5000)))
      << "still held after End: " << inhibitors();
  app->signal(SIGTERM);
  const auto status = app->wait(milliseconds(5000));
  ASSERT_TRUE(status) << "the app did not end";
  EXPECT_EQ(*status, 0) << readText(dir / "app.log");
  app.reset();
  seat.reset();
  compositor.reset();
  system.reset();
}

// An on-screen keyboard (a virtual keyboard with a keymap of its own) that holds a key while the window
// comes up and takes the keyboard focus: the focus, with the key held, reaches SDL before any modifiers
// event, and SDL 2.26 then looks the key up in a layout that does not exist, which libxkbcommon 1.5 does
// not check. The app's guard in front of that lookup keeps it alive; it draws its screen and ends cleanly.
TEST_F(Wayland, AWindowFocusedWhileAVirtualKeyboardHoldsAKeyLives) {
  for (const char* tool : {"phoc", "grim"})
    if (findProgram(tool).empty()) GTEST_SKIP() << tool << " is not installed";
  prepare();
  startPhoc();
  if (HasFatalFailure()) return;
  Process keyboard({PELLIMORE_HOLD_KEY}, clientEnv("wayland-0"), dir / "keyboard.log");
  ASSERT_TRUE(eventually([&] { return readText(dir / "keyboard.log").find("held") == 0; }, milliseconds(10000)))
      << readText(dir / "keyboard.log");
  startApp("wayland-0");
  const Image reference = Image::fromPng(dir / "main.png");
  double last = 1;
  EXPECT_TRUE(eventually(
      [&] {
        last = difference(shot(), reference, whole(reference));
        return last < 0.002 || app->wait(milliseconds(0)).has_value();
      },
      milliseconds(15000)));
  ASSERT_FALSE(app->wait(milliseconds(0)).has_value()) << "the app died: " << readText(dir / "app.log");
  EXPECT_LT(last, 0.002) << "the app's screen was not shown";
  // The key is let go, and the keyboard goes away.
  keyboard.signal(SIGTERM);
  EXPECT_EQ(keyboard.wait(milliseconds(5000)), std::optional<int>(0)) << readText(dir / "keyboard.log");
  app->signal(SIGTERM);
  const auto status = app->wait(milliseconds(5000));
  ASSERT_TRUE(status) << "the app did not end";
  EXPECT_EQ(*status, 0) << readText(dir / "app.log");
}

// A second start from a launcher hands its activation token to the window that runs, on phoc: another
// app's window is in front, a click on it gives it a token from that click (its seat and the press's
// serial, as a launcher has), and the second start, given that token as XDG_ACTIVATION_TOKEN, passes it over
// the bus to the running window, which asks phoc to activate its own surface with exactly that token; phoc
// takes the request (its log names the token). Without a token the running window falls back to SDL's
// raise, which makes a token of its own without any input event's serial, and says so once. Which window
// phoc 0.24 then shows is not checked: in
// this headless session it keeps the first window it focused as its focus, so a token-activated window
// stays behind the other one, a plain Wayland client's window as much as ours.
struct SecondStartRow {
  const char* what;
  bool token;
};

class WaylandSecondStart : public Wayland, public ::testing::WithParamInterface<SecondStartRow> {};

TEST_P(WaylandSecondStart, TheRunningWindowIsActivatedWithTheLaunchersToken) {
  const SecondStartRow& row = GetParam();
  for (const char* tool : {"phoc", "grim"})
    if (findProgram(tool).empty()) GTEST_SKIP() << tool << " is not installed";
  std::string why;
  bool missing = false;
  auto session = PrivateBus::start(PrivateBus::Kind::Session, dir, why, missing);
  if (missing) GTEST_SKIP() << why;
  ASSERT_TRUE(session) << why;
  prepare();
  startPhoc();
  if (HasFatalFailure()) return;
  Env env = clientEnv("wayland-0");
  env["DBUS_SESSION_BUS_ADDRESS"] = session->address();
  Env traced = env;
  traced.insert({"WAYLAND_DEBUG", "client"});  // the protocol's requests go to the log
  app = std::make_unique<Process>(std::vector<std::string>{PELLIMORE_BINARY, "--defaults", (dir / "defaults.sqlite3").string()},
                                  traced, dir / "app.log");
  ASSERT_TRUE(session->waitForName(window::instanceBusName(dir / "defaults.sqlite3"), milliseconds(15000)))
      << readText(dir / "app.log");
  ASSERT_TRUE(eventually([&] { return difference(shot(), Image::fromPng(dir / "main.png"), whole(shot())) < 0.002; },
                         milliseconds(15000)))
      << "the app's window was not shown";

  // The other app's window comes in front of ours, all magenta.
  Process front({PELLIMORE_FRONT_WINDOW}, env, dir / "front.log");
  const auto magenta = [&] {
    const Image picture = shot();
    if (picture.empty()) return false;
    const std::size_t at = (static_cast<std::size_t>(picture.height / 2) * picture.width + picture.width / 2) * 3;
    return picture.rgb[at] == 0xff && picture.rgb[at + 1] == 0 && picture.rgb[at + 2] == 0xff;
  };
  ASSERT_TRUE(eventually([&] { return readText(dir / "front.log").find("activated\n") != std::string::npos && magenta(); },
                         milliseconds(10000)))
      << readText(dir / "front.log");
  std::string token;
  if (row.token) {
    std::ofstream(clicks) << "click 320 480 640 960\n";
    ASSERT_TRUE(eventually([&] { return readText(dir / "front.log").find("token ") != std::string::npos; },
                           milliseconds(10000)))
        << readText(dir / "front.log");
    const std::string log = readText(dir / "front.log");
    token = log.substr(log.find("token ") + 6);
    token = token.substr(0, token.find('\n'));
    ASSERT_FALSE(token.empty());
  }

  Env second = env;
  if (row.token) second["XDG_ACTIVATION_TOKEN"] = token;
  const auto r = run({PELLIMORE_BINARY, "--defaults", (dir / "defaults.sqlite3").string()}, milliseconds(20000), second);
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_NE(r.output.find("its window was raised"), std::string::npos) << r.output;

  const std::string activate = row.token ? ".activate(\"" + token + "\", wl_surface@" : ".activate(";
  if (row.token) {
    EXPECT_TRUE(eventually([&] { return readText(dir / "app.log").find(activate) != std::string::npos; }, milliseconds(10000)))
        << "the running window did not activate itself with the launcher's token";
    EXPECT_TRUE(eventually([&] { return readText(dir / "phoc.log").find("via token '" + token + "'") != std::string::npos; },
                           milliseconds(10000)))
        << readText(dir / "phoc.log");
    EXPECT_EQ(readText(dir / "app.log").find("without an activation token"), std::string::npos);
  } else {
    EXPECT_TRUE(eventually([&] { return readText(dir / "app.log").find("without an activation token") != std::string::npos; },
                           milliseconds(10000)))
        << "the fallback was not said";
    // SDL's own raise makes a token of its own, with the surface and without any input event's serial.
    EXPECT_TRUE(eventually([&] { return readText(dir / "app.log").find(".get_activation_token(") != std::string::npos; },
                           milliseconds(10000)));
    EXPECT_EQ(readText(dir / "app.log").find(".set_serial("), std::string::npos);
  }
  app->signal(SIGTERM);
  const auto status = app->wait(milliseconds(5000));
  ASSERT_TRUE(status) << "the app did not end";
  EXPECT_EQ(*status, 0);
  app.reset();
  seat.reset();
  compositor.reset();
  session.reset();
}

INSTANTIATE_TEST_SUITE_P(Starts, WaylandSecondStart,
                         ::testing::Values(SecondStartRow{"with_the_launchers_token", true}, SecondStartRow{"without_a_token", false}),
                         [](const auto& info) { return std::string(info.param.what); });

// Weston's X11 backend, nested in a private X server, has the seat its headless backend lacks. With the
// kiosk shell the app fills the one 640 x 960 output as on a phone, a Wayland client with no X display of
// its own; the X server's root window is the compositor's picture.
TEST_F(Wayland, WestonShowsTheAppNativelyAsTheHeadlessSnapshotShowsIt) {
  if (findProgram("weston").empty()) GTEST_SKIP() << "weston is not installed";
  std::string why;
  bool missing = false;
  const auto x = XServer::start(why, missing, "640x960");
  if (!x && missing) GTEST_SKIP() << why;
  ASSERT_TRUE(x) << why;
  prepare();
  if (HasFatalFailure()) return;
  Env env = clientEnv("");
  env.erase("WAYLAND_DISPLAY");
  env["DISPLAY"] = x->display();
  compositor = std::make_unique<Process>(
      std::vector<std::string>{"weston", "--backend=x11-backend.so", "--use-pixman", "--width=640", "--height=960",
                               "--socket=pellimore-weston-x11", "--idle-time=0", "--no-config", "--shell=kiosk-shell.so"},
      env, dir / "weston.log");
  ASSERT_TRUE(eventually([&] { return isSocket(dir / "runtime" / "pellimore-weston-x11"); }, milliseconds(10000)))
      << readText(dir / "weston.log");

  startApp("pellimore-weston-x11");
  expectTheSnapshotThenACleanQuit([&] { return x->capture("root", dir); }, Bar::Ours);
  compositor.reset();  // before the X server it is a client of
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
      << readText(dir / "weston.log");
  startApp("pellimore-weston");
  const auto status = app->wait(milliseconds(10000));
  ASSERT_TRUE(status) << "the app neither ran nor ended";
  EXPECT_EQ(*status, 2) << readText(dir / "app.log");
  EXPECT_NE(readText(dir / "app.log").find("offers no seat"), std::string::npos) << readText(dir / "app.log");
}

}  // namespace
