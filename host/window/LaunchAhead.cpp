// SPDX-License-Identifier: GPL-3.0-or-later
#include "host/window/LaunchAhead.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <clocale>
#include <cmath>
#include <cstddef>
#include <cstdlib>

#include "host/window/FramePacing.h"
#include "platform/toolkit/Interface.h"
#include "platform/core/Result.h"
#include "render/Renderer.h"

namespace window {

namespace {

// The thread's own C locale for as long as it lives. The process runs in the C locale, but SDL sets the
// user's while it opens the input method: numbers the launch prints or reads ("10.000000 Sec") must not
// change with it.
class ThreadLocale {
 public:
  ThreadLocale() : m_locale(::newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr))) {
    if (m_locale) ::uselocale(m_locale);
  }
  ~ThreadLocale() {
    if (!m_locale) return;
    ::uselocale(LC_GLOBAL_LOCALE);
    ::freelocale(m_locale);
  }
  ThreadLocale(const ThreadLocale&) = delete;
  ThreadLocale& operator=(const ThreadLocale&) = delete;

 private:
  locale_t m_locale;
};

}  // namespace

WindowApp::WindowApp(const kit::PlatformConfig& paths) : platform(paths, clock, observer, audio, urls) {}

WindowApp::~WindowApp() {
  platform.silence();
  if (app) app->applicationWillTerminate();
  app.reset();
}

kit::Result<void> WindowApp::launch() {
  auto launched = std::make_unique<AppDelegate>();
  try {
    launched->application_didFinishLaunchingWithOptions();
  } catch (const kit::BadResultAccess& e) {  // a bad interface file
    platform.silence();
    return kit::fail(e.error());
  }
  app = std::move(launched);
  return {};
}

render::Scene WindowApp::scene(double now) {
  render::Scene scene = render::sceneOf(app->window(), platform, now);
  scene.cache = cache ? &*cache : nullptr;
  return scene;
}

bool x11DisplayAnswers() {
  char* host = nullptr;
  int display = 0;
  if (!xcb_parse_display(nullptr, &host, &display, nullptr)) return false;
  const std::string server = host;
  std::free(host);
  if (!server.empty() && server != "unix") {
    // A display elsewhere (ssh's forwarding, say): only its own handshake tells.
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    const bool answered = xcb_connection_has_error(c) == 0;
    xcb_disconnect(c);  // also frees a connection in error
    return answered;
  }
  // A local server listens on its socket, in the abstract namespace or in /tmp/.X11-unix. Its handshake
  // is not waited for: while SDL talks to it, the server can keep a new client waiting 20 ms.
  const std::string path = "/tmp/.X11-unix/X" + std::to_string(display);
  for (const bool abstract : {true, false}) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::size_t offset = abstract ? 1 : 0;  // an abstract name starts with a zero byte
    path.copy(address.sun_path + offset, sizeof address.sun_path - offset - 1);
    const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + offset + path.size());
    const bool connected = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), length) == 0;
    ::close(fd);
    if (connected) return true;
  }
  return false;
}

LaunchAhead::LaunchAhead(WindowApp& app, render::FontWarmup& fonts, const kit::PlatformConfig& paths, float scale,
                         bool waylandAnswered, bool screenKnown) {
  if (screenKnown) tellScreen(std::nullopt);
  m_thread = std::thread([this, &app, &fonts, paths, scale, waylandAnswered] {
    // Whatever escapes (memory running out) is handed to the main thread, which reports it as before.
    try {
      run(app, fonts, paths, scale, waylandAnswered);
    } catch (...) {
      m_failure = std::current_exception();
    }
    if (!m_lockTold) m_lockKnown.count_down();
  });
}

LaunchAhead::~LaunchAhead() {
  tellScreen(std::nullopt);  // a launch still waiting for it goes on with the screen it has
  if (m_thread.joinable()) m_thread.join();
}

void LaunchAhead::tellScreen(std::optional<kit::Size> points) {
  std::call_once(m_screenTold, [&] {
    m_screen = points;
    m_screenKnown.count_down();
  });
}

void LaunchAhead::run(WindowApp& app, render::FontWarmup& fonts, const kit::PlatformConfig& paths, float scale,
                      bool waylandAnswered) {
  ThreadLocale locale;
  // Without an answer, the main thread finds out why, and says so.
  if (waylandAnswered || x11DisplayAnswers()) m_lock.emplace(paths.defaults);
  // No lock: no display. Held elsewhere: the app runs already, and its window is raised. Decided before
  // the main thread is told: from then on the lock is the main thread's.
  const bool launching = m_lock && m_lock->state() != InstanceLock::State::HeldElsewhere;
  m_lockTold = true;
  m_lockKnown.count_down();
  if (!launching) return;
  m_screenKnown.wait();
  if (m_screen) app.platform.setScreenSize(*m_screen);
  if (auto launch = app.launch(); !launch) {
    m_outcome.interfaceError = launch.error().describe();
    return;
  }
  m_outcome.launched = true;

  // The frame's memory is touched (painted black, as each frame starts) while the fonts are being matched.
  const bool drawn = scale > 0;
  const kit::Size screen = app.platform.screenSize();
  const auto [width, height] = render::pixelSize(screen, drawn ? scale : 1);
  render::Surface pixels(drawn ? cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height) : nullptr);
  if (drawn && cairo_surface_status(pixels.get()) == CAIRO_STATUS_SUCCESS) {
    cairo_t* cr = cairo_create(pixels.get());
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
  }
  app.cache.emplace(fonts.fonts());
  if (!drawn || cairo_surface_status(pixels.get()) != CAIRO_STATUS_SUCCESS) return;

  // The first frame, as the window will draw it at this scale. Not when something on it moves: the
  // frame would show the moment it was drawn, not the one it is shown at.
  const double now = kit::nanosToSeconds(app.clock.now());
  if (const kit::View window = app.app->window(); window && kit::changesOnTheirOwn(*window.node(), now).next) return;
  app.observer.setDrawingScale(scale);
  cairo_t* cr = cairo_create(pixels.get());
  render::draw(cr, app.scene(now), scale);
  cairo_destroy(cr);
  cairo_surface_flush(pixels.get());
  m_outcome.frame = FrameAhead{std::move(pixels), scale, screen};
}

std::optional<InstanceLock>& LaunchAhead::lock() {
  m_lockKnown.wait();
  return m_lock;
}

LaunchAhead::Outcome LaunchAhead::wait() {
  if (m_thread.joinable()) m_thread.join();
  if (m_failure) std::rethrow_exception(std::exchange(m_failure, nullptr));
  return std::move(m_outcome);
}

}  // namespace window
