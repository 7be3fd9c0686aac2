// SPDX-License-Identifier: GPL-3.0-or-later
// The window app is launched, and its first frame drawn, on a thread of its own while SDL connects to the
// display: only once the display has answered (a start without one leaves the store as it was), and only
// on a store no other instance holds. The frame drawn ahead is the one the window draws.
#include "host/window/LaunchAhead.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace {

// A local X display number with a listening socket in the abstract namespace, as a server has; or none.
class FakeDisplay {
 public:
  // The search starts at a number taken from the process id, so that test processes running side
  // by side tend to start apart, and skips numbers with a socket file or a taken abstract name. It
  // binds even when no listener is wanted, which shows that the number is free; closing the socket
  // then leaves a display that refuses connections.
  explicit FakeDisplay(bool listening) {
    // A number no server of the machine uses.
    for (m_number = 700 + ::getpid() % 200; m_number < 1000; ++m_number)
      if (!fs::exists("/tmp/.X11-unix/X" + std::to_string(m_number)) && bindTo(m_number)) break;
    if (!listening && m_fd >= 0) {
      ::close(m_fd);
      // Keeps the destructor from closing the descriptor a second time.
      m_fd = -1;
    }
    const char* before = std::getenv("DISPLAY");
    // Copied, because the setenv below may invalidate the pointer that getenv returned.
    if (before) m_before = before;
    // Tells an unset DISPLAY from an empty one, so that the destructor puts back exactly what was
    // there.
    m_had = before != nullptr;
    ::setenv("DISPLAY", (":" + std::to_string(m_number)).c_str(), 1);
  }
  ~FakeDisplay() {
    if (m_fd >= 0) ::close(m_fd);
    if (m_had) ::setenv("DISPLAY", m_before.c_str(), 1);
    else ::unsetenv("DISPLAY");
  }
  // A copy would close the same descriptor and restore DISPLAY twice.
  FakeDisplay(const FakeDisplay&) = delete;
  FakeDisplay& operator=(const FakeDisplay&) = delete;

 private:
  bool bindTo(int number) {
    m_fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_fd < 0) return false;
    const std::string name = "/tmp/.X11-unix/X" + std::to_string(number);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The first byte of sun_path stays zero from the initialisation above, which is what puts a
    // Linux socket name in the abstract namespace; no file is created.
    name.copy(address.sun_path + 1, sizeof address.sun_path - 2);
    // Every byte within the length belongs to an abstract name, trailing zeros included, so the
    // length must end with the name. For X700 the name has 19 characters, giving 2 + 1 + 19 = 22.
    const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
    // The kernel completes connections into the listen backlog, so a client can connect though
    // nothing here calls accept.
    if (::bind(m_fd, reinterpret_cast<const sockaddr*>(&address), length) == 0 && ::listen(m_fd, 4) == 0) return true;
    ::close(m_fd);
    m_fd = -1;
    return false;
  }

  int m_number = 0;
  int m_fd = -1;
  bool m_had = false;
  std::string m_before;
};

class LaunchAheadTest : public ::testing::Test {
 protected:
  // Only the directory is created. The store's files are just named, so a test can take their
  // absence as proof that nothing was written.
  LaunchAheadTest() {
    dir = fs::temp_directory_path() / ("pellimore-launch-ahead-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    paths.resources = PELLIMORE_RESOURCE_DIR;
    paths.defaults = dir / "defaults.sqlite3";
    paths.contacts = dir / "contacts.vcf";
    paths.photos = dir / "photos";
  }
  ~LaunchAheadTest() override {
    std::error_code ec;
    // The error_code overload reports failure without throwing, which matters in a destructor.
    fs::remove_all(dir, ec);
  }

  fs::path dir;
  kit::PlatformConfig paths;
  render::FontWarmup fonts;
};

TEST_F(LaunchAheadTest, WithoutADisplayNothingIsLaunchedAndNothingWritten) {
  FakeDisplay display(false);
  window::WindowApp app(paths);
  window::LaunchAhead ahead(app, fonts, paths, 2, false);
  // The launch works on app from another thread, so the test waits for the outcome before it looks
  // at app or the lock.
  const auto outcome = ahead.wait();
  EXPECT_FALSE(outcome.launched);
  EXPECT_FALSE(outcome.frame);
  // Without a display the lock is not even attempted, which is why its file is missing below as
  // well.
  EXPECT_FALSE(ahead.lock());
  EXPECT_FALSE(app.app);
  EXPECT_FALSE(fs::exists(paths.defaults));
  EXPECT_FALSE(fs::exists(dir / "defaults.sqlite3.lock"));
}

TEST_F(LaunchAheadTest, AStoreAnotherInstanceHoldsIsNotLaunchedOn) {
  FakeDisplay display(true);
  // Taken before the launch starts and held to the end of the test. Both locks are in one process,
  // so they must exclude each other there too.
  window::InstanceLock first(paths.defaults);
  ASSERT_EQ(first.state(), window::InstanceLock::State::Held);
  window::WindowApp app(paths);
  window::LaunchAhead ahead(app, fonts, paths, 2, false);
  const auto outcome = ahead.wait();
  EXPECT_FALSE(outcome.launched);
  // Unlike the case without a display, a lock object exists here; its state tells why the launch
  // stopped.
  ASSERT_TRUE(ahead.lock());
  EXPECT_EQ(ahead.lock()->state(), window::InstanceLock::State::HeldElsewhere);
  EXPECT_FALSE(app.app);
  EXPECT_FALSE(fs::exists(paths.defaults));
}

TEST_F(LaunchAheadTest, OnceTheDisplayAnswersTheAppLaunchesAndItsFirstFrameIsTheWindowsOwn) {
  FakeDisplay display(true);
  window::WindowApp app(paths);
  window::LaunchAhead ahead(app, fonts, paths, 2, false);
  const auto outcome = ahead.wait();
  ASSERT_TRUE(outcome.launched) << outcome.interfaceError;
  ASSERT_TRUE(ahead.lock());
  EXPECT_EQ(ahead.lock()->state(), window::InstanceLock::State::Held);
  ASSERT_TRUE(app.app);
  ASSERT_TRUE(app.cache);
  EXPECT_FALSE(app.platform.alerts().empty());  // a fresh store: the welcome
  ASSERT_TRUE(outcome.frame);
  EXPECT_EQ(outcome.frame->scale, 2);
  cairo_surface_t* ahead2x = outcome.frame->pixels.get();
  ASSERT_EQ(cairo_image_surface_get_width(ahead2x), 640);
  ASSERT_EQ(cairo_image_surface_get_height(ahead2x), 960);

  // The same screen drawn now, on this thread, as the window draws its frames.
  render::Surface now(cairo_image_surface_create(CAIRO_FORMAT_RGB24, 640, 960));
  cairo_t* cr = cairo_create(now.get());
  render::draw(cr, app.scene(kit::nanosToSeconds(app.clock.now())), 2);
  cairo_destroy(cr);
  // Cairo requires a flush before the pixels are read directly.
  cairo_surface_flush(now.get());
  const int stride = cairo_image_surface_get_stride(now.get());
  // Equal strides let the loop below use one row offset for both images.
  ASSERT_EQ(cairo_image_surface_get_stride(ahead2x), stride);
  int differing = 0;
  for (int y = 0; y < 960; ++y) {
    const auto* a = reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(ahead2x) + y * stride);
    const auto* b = reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(now.get()) + y * stride);
    // RGB24 keeps each pixel in a 32-bit word whose upper 8 bits are unused, so they are masked
    // off before comparing.
    for (int x = 0; x < 640; ++x) differing += (a[x] & 0xffffff) != (b[x] & 0xffffff);
  }
  EXPECT_EQ(differing, 0);
}

TEST_F(LaunchAheadTest, WithoutAKnownScaleTheAppLaunchesButNoFrameIsDrawn) {
  FakeDisplay display(true);
  window::WindowApp app(paths);
  // A scale of 0 stands for not yet known: the app and its cache are made ready, but there is no
  // size to draw a frame at.
  window::LaunchAhead ahead(app, fonts, paths, 0, false);
  const auto outcome = ahead.wait();
  EXPECT_TRUE(outcome.launched) << outcome.interfaceError;
  EXPECT_TRUE(app.cache);
  EXPECT_FALSE(outcome.frame);
}

TEST_F(LaunchAheadTest, AnAnsweringWaylandCompositorNeedsNoX11Display) {
  FakeDisplay display(false);
  window::WindowApp app(paths);
  // The last argument says that a Wayland compositor answered; it alone lets the launch go ahead,
  // as the X display refuses connections.
  window::LaunchAhead ahead(app, fonts, paths, 0, true);
  EXPECT_TRUE(ahead.wait().launched);
}

}  // namespace
