// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/core/Log.h"
#include "host/window/WindowHost.h"

#include <signal.h>
#include <unistd.h>

#include <SDL.h>

#include <cstdlib>
#include <ctime>
#include <deque>
#include <iostream>
#include <memory>
#include <optional>
#include <string>

#include "app/AppDelegate.h"
#include "host/window/AppId.h"
#include "host/window/DesktopBus.h"
#include "host/window/DesktopContacts.h"
#include "host/window/EventWait.h"
#include "host/window/FramePacing.h"
#include "host/window/Haptics.h"
#include "host/window/IdleInhibitor.h"
#include "host/window/Input.h"
#include "host/window/KeyboardLayoutGuard.h"
#include "host/window/LaunchAhead.h"
#include "host/window/PowerStatus.h"
#include "host/window/ReminderNotice.h"
#include "host/window/Rumble.h"
#include "host/window/SdlAudio.h"
#include "host/window/SdlScreen.h"
#include "host/window/Shake.h"
#include "host/window/SingleInstance.h"
#include "host/window/WaylandActivation.h"
#include "host/window/SleepInhibitor.h"
#include "host/window/WaylandSeat.h"
#include "host/window/WindowObserver.h"
#include "platform/media/AudioModule.h"
#include "platform/toolkit/Device.h"
#include "platform/toolkit/Interface.h"
#include "platform/toolkit/Platform.h"
#include "platform/toolkit/StatusBar.h"
#include "platform/toolkit/URLOpener.h"
#include "platform/store/UserDefaults.h"
#include "render/FontWarmup.h"
#include "render/RenderCache.h"
#include "render/ThumbnailLoader.h"
#include "platform/core/Translation.h"

namespace {

using kit::Nanos;

// While the screen saver is held off, SDL refreshes its hold each time it pumps events: wake that often.
constexpr Nanos kScreenSaverPing = std::chrono::seconds(20);

int noDisplay(const std::string& why) {
  /* TRANSLATORS: %s is the reason (the display library's words). */
  kit::logNoticeQuietly(kit::Message("cannot open a display (%s); run `pellimore --headless` to use it without one", why));
  return 2;
}

struct SdlSession {
  ~SdlSession() { SDL_Quit(); }
};

// SDL turns SIGTERM and SIGINT into a quit, which ends the app cleanly (the store written, the inhibitors
// let go); a hang-up (the terminal closed, a session ending) would end it by the signal. It is passed on
// as SIGTERM (kill is safe in a handler), when SDL has taken SIGTERM.
void quitOnHangUp() {
  struct sigaction term {};
  if (::sigaction(SIGTERM, nullptr, &term) != 0 || term.sa_handler == SIG_DFL || term.sa_handler == SIG_IGN) return;
  struct sigaction hup {};
  hup.sa_handler = [](int) { ::kill(::getpid(), SIGTERM); };
  sigemptyset(&hup.sa_mask);
  ::sigaction(SIGHUP, &hup, nullptr);
}

class Host {
 public:
  // `app` has launched; `ahead` is its first frame when it could be drawn before the window was there.
  Host(window::SdlScreen& screen, Uint32 busEvent, std::filesystem::path store, std::unique_ptr<window::WindowApp> app,
       std::optional<window::FrameAhead> ahead)
      : m_screen(screen), m_busEvent(busEvent), m_store(std::move(store)), m_windowApp(std::move(app)), m_ahead(std::move(ahead)) {
    m_input = std::make_unique<window::Input>(m_platform, m_app->window(), &m_cache);
    // The photo grid never waits for a decode: thumbnails are made apart and each one ready draws a frame.
    // Without an event of its own (SDL has a few thousand), the frame waits for them as snapshots do.
    if (m_thumbnailEvent != Uint32(-1))
      m_cache.setThumbnailLoader(std::make_unique<render::ThumbnailLoader>([type = m_thumbnailEvent] {
        window::wakeWith(type);  // a full queue drops it: the next event's frame shows the thumbnail
      }));
    // The toolkit's threads (the address book's reading) hand their results over through the loop; a
    // wake dropped by a full queue is made up for by the next turn, which drains it too.
    if (m_mainQueueEvent != Uint32(-1))
      m_platform.mainQueue().setWake([type = m_mainQueueEvent] { window::wakeWith(type); });
  }

  ~Host() {
    // The process ends: nothing more reaches the observer, and the app goes before the platform.
    m_platform.silence();
    if (m_app) m_app->applicationWillTerminate();
    m_input.reset();
    m_app.reset();
    m_rumble.stop();
    if (m_keepAwake) SDL_EnableScreenSaver();
    for (const int notice : m_reminderNotices)
      if (notice) m_notices.withdraw(notice);
  }

  int run() {
    while (m_running) {
      SDL_Event e;
      if (window::waitForEvent(e, m_clock, deadline())) {
        handle(e);
        while (m_running && SDL_PollEvent(&e)) handle(e);
      }
      m_platform.runLoop().fireDueTimers();
      afterTurn();
      if (frameDue()) draw();
    }
    return 0;
  }

  // The first frame, before the loop waits for anything; the desktop's services start after it.
  void drawFirstFrame() {
    followWindow();
    draw();
    m_bus.start();
  }

 private:
  [[nodiscard]] double seconds() const { return kit::nanosToSeconds(m_clock.now()); }

  void handle(const SDL_Event& e) {
    const double now = seconds();
    if (m_input->handle(e, m_screen, now)) return;
    switch (e.type) {
      case SDL_QUIT:
        m_running = false;
        break;
      case SDL_WINDOWEVENT:
        if (e.window.windowID != m_screen.windowID()) break;
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) m_input->focusLost(now);
        switch (e.window.event) {
          // The window's pixels are gone or moved: show the last frame again (drawn again only if its
          // size changed). Pointer crossings, focus and moves change nothing on the phone screen.
          case SDL_WINDOWEVENT_EXPOSED:
          case SDL_WINDOWEVENT_SHOWN:
          case SDL_WINDOWEVENT_RESTORED:
          case SDL_WINDOWEVENT_MAXIMIZED:
          case SDL_WINDOWEVENT_SIZE_CHANGED:
          case SDL_WINDOWEVENT_RESIZED:
          case SDL_WINDOWEVENT_DISPLAY_CHANGED:
            followWindow();
            m_screen.invalidate();
            m_exposed = true;
            break;
          default: break;
        }
        break;
      case SDL_RENDER_DEVICE_RESET:
      case SDL_RENDER_TARGETS_RESET:
        m_screen.dropTextures();
        m_observer.needsDisplay();
        break;
      case SDL_KEYDOWN:
        key(e.key);
        break;
      default:
        if (e.type == m_audio.endedEvent()) m_audio.tend();
        if (e.type == m_busEvent) m_bus.drain();
        if (e.type == m_thumbnailEvent) m_observer.needsDisplay();
        if (e.type == m_mainQueueEvent) m_platform.mainQueue().drain();
        break;
    }
  }

  void key(const SDL_KeyboardEvent& k) {
    const bool ctrl = (k.keysym.mod & KMOD_CTRL) != 0;
    switch (k.keysym.sym) {
      case SDLK_F11: if (!k.repeat) m_screen.toggleFullscreen(); break;
      case SDLK_F8:
        // There is no proximity sensor on a desktop: F8 stands for a hand over it while the app listens.
        if (!k.repeat) m_platform.device().sensorChanged(!m_platform.device().proximityState());
        break;
      case SDLK_q:
        if (ctrl) m_running = false;
        break;
      default: break;
    }
  }

  // What changes once a loop turn: vibrations become shakes, animations move on, the keyboard follows the
  // field being edited, the screen saver follows the call, the audio device follows the sound.
  void afterTurn() {
    m_platform.mainQueue().drain();
    const double now = seconds();
    if (const int vibrations = m_observer.takeVibrations(); vibrations > 0) {
      m_shake.begin(now);
      m_rumble.pulse();
      for (int i = 0; i < vibrations; ++i) m_haptics.vibrate();
    }
    tellReminders();
    if (!m_shake.active(now)) m_rumble.stop();
    m_input->router().tick(now);

    const kit::TextField field = m_input->router().editingField();
    if (!(field == m_editing)) {
      m_editing = field;
      if (field) {
        SDL_Rect r = m_screen.toWindow(field.frameInRoot());
        SDL_SetTextInputRect(&r);
        SDL_StartTextInput();  // on a touch screen, this asks for the on-screen keyboard
      } else {
        SDL_StopTextInput();
      }
    }

    const bool awake = m_app->viewController()->callUnderWay();
    m_sleep.hold(awake);
    m_screenLit.hold(awake);
    if (awake != m_keepAwake) {
      m_keepAwake = awake;
      if (awake) SDL_DisableScreenSaver();
      else SDL_EnableScreenSaver();
    }
    m_audio.tend();
    followStatusBar();
  }

  // A reminder that comes while the window is not in front also reaches the person as a desktop
  // notification and the window's urgency hint; answering the alert withdraws both.
  void tellReminders() {
    for (const auto& event : m_observer.takeReminderEvents()) {
      if (event.shown) {
        const bool focused = (SDL_GetWindowFlags(m_screen.window()) & SDL_WINDOW_INPUT_FOCUS) != 0;
        m_reminderNotices.push_back(focused ? 0 : m_notices.post(event.title, event.message));
        if (!focused) SDL_FlashWindow(m_screen.window(), SDL_FLASH_UNTIL_FOCUSED);
      } else if (!m_reminderNotices.empty()) {
        if (const int notice = m_reminderNotices.front()) m_notices.withdraw(notice);
        m_reminderNotices.pop_front();
        SDL_FlashWindow(m_screen.window(), SDL_FLASH_CANCEL);
      }
    }
  }

  // A second start of the app, or the notification, asks for the window. On Wayland a second start's
  // activation token (its launcher's) brings it to the front; without one, or without the protocol, SDL's
  // own raise is all there is, which a compositor that wants the person's input behind it may refuse.
  void raise(const std::string& activationToken = {}) {
    SDL_ShowWindow(m_screen.window());
    SDL_RestoreWindow(m_screen.window());
    if (m_activation.activate(activationToken)) return;
    if (m_activation.onWayland() && !m_saidRaiseWithoutToken) {
      m_saidRaiseWithoutToken = true;
      kit::logNoticeQuietly(m_activation.available()
                                ? N_("the window was asked for without an activation token: the compositor may keep "
                                     "another window in front")
                                : N_("the compositor offers no window activation (xdg_activation_v1): it may keep "
                                     "another window in front"));
    }
    SDL_RaiseWindow(m_screen.window());
  }

  // The status bar as it is now: ours only fullscreen; in a window the phone shell's own bar stands above it.
  [[nodiscard]] kit::StatusBar statusBarNow() const {
    kit::StatusBar bar;
    bar.shown = (SDL_GetWindowFlags(m_screen.window()) & SDL_WINDOW_FULLSCREEN) != 0;
    if (!bar.shown) return bar;
    bar.time = kit::statusBarTime(std::time(nullptr), m_hourCycle);
    bar.battery = m_battery;
    return bar;
  }

  // A bar that changed (a minute passed, the battery, fullscreen) is drawn again.
  void followStatusBar() {
    const kit::StatusBar bar = statusBarNow();
    if (bar == m_statusBar) return;
    m_statusBar = bar;
    m_platform.setTopInset(bar.shown ? kit::StatusBar::kHeight : 0);
    m_observer.needsDisplay(kit::StatusBar::frame(m_app->viewController()->view().frame().size.width));
  }

  // The views that change by themselves (a spinner, the caret, a coasting wheel), and when one of them next
  // changes after the last frame drawn.
  [[nodiscard]] kit::ChangesOnTheirOwn ownChanges() const {
    const kit::View window = m_app->window();
    return window ? kit::changesOnTheirOwn(*window.node(), m_lastDrawn) : kit::ChangesOnTheirOwn{};
  }
  [[nodiscard]] std::optional<double> nextStep() const { return ownChanges().next; }

  // Something other than a shake changed what is shown since the last frame drawn.
  [[nodiscard]] bool contentChanged(double now) const {
    if (m_observer.changed() || m_input->router().sheetMoving()) return true;
    const auto step = nextStep();
    return step && *step <= now;
  }

  [[nodiscard]] window::FrameNeeds needs(double now) const {
    window::FrameNeeds n;
    n.changed = m_observer.changed() || m_exposed;
    n.moving = m_shake.active(now) || m_shaking || m_input->router().sheetMoving();  // one more frame once a shake ends
    n.nextStep = nextStep();
    return n;
  }

  [[nodiscard]] bool frameDue() const {
    const double now = seconds();
    const auto at = window::nextFrameAt(needs(now), m_lastFrame);
    return at && *at <= now;
  }

  [[nodiscard]] std::optional<Nanos> deadline() {
    std::optional<Nanos> at = m_platform.runLoop().nextDue();
    auto earliest = [&at](Nanos t) { at = at ? std::min(*at, t) : t; };
    if (const auto frame = window::nextFrameAt(needs(seconds()), m_lastFrame)) earliest(kit::secondsToNanos(*frame));
    if (const auto audio = m_audio.nextDeadline()) earliest(*audio);
    if (m_keepAwake) earliest(m_clock.now() + kScreenSaverPing);
    // The bar's time changes on the minute.
    if (m_statusBar.shown) earliest(m_clock.now() + kit::secondsToNanos(kit::secondsToNextMinute(std::time(nullptr))));
    return at;
  }

  void draw() {
    const double now = seconds();
    const kit::Point shift = m_shake.offset(now);
    m_shaking = m_shake.active(now);
    // A shake moves the whole picture: while nothing else changes, the last frame is shown again, moved.
    // A frame that could not be shown so is drawn anew.
    bool shown = false;
    if (!contentChanged(now)) shown = m_screen.reshow(shift).value_or(false);
    kit::Result<void> presented;
    if (!shown) {
      // Only what changed is drawn again: the views that said so, and those that change by themselves
      // once their moment has come.
      kit::Damage damage = m_observer.takeDamage();
      if (const kit::ChangesOnTheirOwn own = ownChanges(); own.next && *own.next <= now)
        for (const kit::Rect& area : own.areas) damage.add(area);
      render::Scene scene = render::sceneOf(m_app->window(), m_platform, now);
      scene.cache = &m_cache;
      scene.statusBar = m_statusBar;
      m_observer.setDrawingScale(m_screen.drawingScale());
      // The first frame, drawn ahead, is shown whole.
      presented = m_ahead ? showAhead(scene, shift) : m_screen.present(scene, shift, damage);
      shown = presented.has_value();
      // What drawing itself marks (nothing should) does not ask for another frame.
      m_observer.takeChanged();
      m_lastDrawn = now;
    }
    if (!shown && !m_toldDrawError) {
      /* TRANSLATORS: %s is the reason (the display library's words). */
      kit::logNoticeQuietly(kit::Message("a frame could not be shown: %s", presented.error().message));
      m_toldDrawError = true;
    }
    m_exposed = false;
    m_lastFrame = now;
    ++m_frames;
  }

  // The phone screen is as large as the window: a window of another size (resized, made fullscreen, given
  // its size by the compositor) lays the app out for it.
  void followWindow() {
    const kit::Size points = m_screen.windowScreen();
    m_platform.setScreenSize(points);
    m_screen.setScreen(m_platform.screenSize());
  }

  // The first frame: the one drawn ahead when the window draws at the scale and the size it was drawn at.
  // Its pixels become the window's frame as they are, not copied (on a slow phone's one core every copy of
  // a frame before the first one shows counts); else the scene is drawn.
  kit::Result<void> showAhead(const render::Scene& scene, kit::Point shift) {
    window::FrameAhead ahead = std::move(*m_ahead);
    m_ahead.reset();
    const window::SdlScreen::Painting paint = [&](cairo_t* cr, float scale) { render::draw(cr, scene, scale); };
    if (m_screen.drawingScale() != ahead.scale || !(ahead.screen == scene.screen)) return m_screen.present(paint, shift);
    return m_screen.presentDrawn(std::move(ahead.pixels), paint, shift);
  }

  window::SdlScreen& m_screen;
  Uint32 m_busEvent;
  std::filesystem::path m_store;  // the settings store, whose window this is
  Uint32 m_thumbnailEvent = SDL_RegisterEvents(1);
  Uint32 m_mainQueueEvent = SDL_RegisterEvents(1);
  // The services of the desktop: they go after the app, and the bus after them. Their jobs wait for the
  // first frame (drawFirstFrame starts the bus).
  window::DesktopBus m_bus{[type = m_busEvent] {
    SDL_Event e{};
    e.type = type;
    SDL_PushEvent(&e);
  }, window::DesktopBus::Thread::StartsLater};
  window::Haptics m_haptics{m_bus};
  window::SleepInhibitor m_sleep{m_bus};
  window::IdleInhibitor m_screenLit{m_bus};
  window::WaylandActivation m_activation{m_screen.window()};
  bool m_saidRaiseWithoutToken = false;
  window::ReminderNotice m_notices{m_bus, [this] { raise(); }};
  window::InstanceName m_name{m_bus, m_store, [this](const std::string& token) { raise(token); }};
  // The desktop's address book as it is read and changes (an empty one first leaves the vCard file).
  window::DesktopContacts m_contacts{m_bus, [this](kit::PeopleBook book) { m_platform.setDesktopAddressBook(std::move(book)); }};
  // The status bar's battery, as UPower tells it (none until it has, and where it cannot).
  window::PowerStatus m_power{m_bus, [this](std::optional<kit::Battery> battery) { m_battery = battery; }};
  std::deque<int> m_reminderNotices;  // per reminder alert up, front first: its notification, or 0
  // The app and its platform, launched (LaunchAhead): they go before the desktop's services.
  std::unique_ptr<window::WindowApp> m_windowApp;
  kit::SteadyClock& m_clock = m_windowApp->clock;
  window::WindowObserver& m_observer = m_windowApp->observer;
  window::SdlAudio& m_audio = m_windowApp->audio;
  kit::Platform& m_platform = m_windowApp->platform;
  render::RenderCache& m_cache = *m_windowApp->cache;
  std::unique_ptr<AppDelegate>& m_app = m_windowApp->app;
  std::optional<window::FrameAhead> m_ahead;  // the first frame, until it is shown
  std::unique_ptr<window::Input> m_input;
  window::Shake m_shake;
  window::Rumble m_rumble;
  bool m_shaking = false;
  bool m_exposed = false;  // the window needs the last frame shown again
  bool m_running = true;
  kit::TextField m_editing;
  bool m_keepAwake = false;
  bool m_toldDrawError = false;
  std::optional<kit::Battery> m_battery;
  const kit::HourCycle m_hourCycle = kit::environmentHourCycle();
  kit::StatusBar m_statusBar;  // as last drawn
  double m_lastFrame = -1;  // the last frame shown
  double m_lastDrawn = -1;  // the last frame drawn afresh
  long m_frames = 0;
};

}  // namespace

int runWindow(const CommandLine& cl) {
  // The shell finds the launcher entry (its name, its icon) by the window's app id on Wayland and its
  // WM_CLASS on X11: both are the entry's name. Set before any thread starts (setenv is not thread-safe),
  // and only where the user has not chosen one.
  ::setenv("SDL_VIDEO_WAYLAND_WMCLASS", window::kAppId, 0);
  ::setenv("SDL_VIDEO_X11_WMCLASS", window::kAppId, 0);
  const kit::PlatformConfig paths = kit::withDefaults(cl.paths);
  // FFmpeg's hundred-odd libraries stay out of the window app: its sounds are decoded by a process of
  // their own.
  kit::AudioModule::decodeApart();
  // The screen saver is held off only while a call is under way (ViewController::callUnderWay), not for the
  // whole run: the call must not come in on a dark, locked machine.
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  SDL_SetHint(SDL_HINT_APP_NAME, "Pellimore");
  SDL_SetHint(SDL_HINT_SCREENSAVER_INHIBIT_ACTIVITY_NAME, "Waiting for a staged call");
  SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");  // the mouse is handled as the mouse, touches as touches
  // The fonts are matched, and the app launched, while SDL connects to the display.
  render::FontWarmup fonts;
  const char* askedDriver = std::getenv("SDL_VIDEODRIVER");
  const char* x11Display = std::getenv("DISPLAY");
  const std::string asked = askedDriver ? askedDriver : "";
  const bool mayUseWayland = asked.empty() || asked.find("wayland") != std::string::npos;
  const std::optional<bool> seat = mayUseWayland ? window::waylandOffersSeat() : std::nullopt;
  const window::DriverChoice choice = window::chooseVideoDriver(asked, seat, x11Display && *x11Display);
  if (!choice.error.empty()) return noDisplay(choice.error);
  if (!choice.hint.empty()) SDL_SetHint(SDL_HINT_VIDEODRIVER, choice.hint.c_str());
  // Registered before the launch starts, which registers the audio's (SDL's count of them is not locked).
  const Uint32 busEvent = SDL_RegisterEvents(1);
  SdlSession session;  // SDL goes last, after the app (its audio)
  auto app = std::make_unique<window::WindowApp>(paths);
  // A frame is drawn ahead only at a scale known before the window is there. The app's screen is known
  // then when it is asked for, or when a window of a scale asked for opens at the interface file's size;
  // else (a phone's display, fullscreen, a shell that maximises the window) the launch waits for the
  // window to be there.
  const float aheadScale = cl.scale == 1 || cl.scale == 2 ? float(cl.scale) : 0.0f;
  const bool screenKnown = cl.screenGiven || (aheadScale > 0 && !cl.fullscreen);
  window::LaunchAhead ahead(*app, fonts, paths, cl.fullscreen ? 0.0f : aheadScale,
                            seat.value_or(false) && choice.hint.rfind("wayland", 0) == 0, screenKnown);
  window::guardKeyboardLayoutLookups();  // before SDL's Wayland keyboard can call the lookup
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return noDisplay(SDL_GetError());
  quitOnHangUp();
  // Without X11 or Wayland SDL falls back to drivers that show nothing (and wake every millisecond);
  // they serve only when asked for by name.
  const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
  if ((driver == "offscreen" || driver == "dummy") && asked.find(driver) == std::string::npos)
    return noDisplay("neither an X11 nor a Wayland display is reachable");
  // A session without its runtime folder (su, a bare ssh login) reaches no Wayland compositor, sound
  // server or session bus: said once, in what it means, when there is a window for it to matter to; the
  // folder's state is a detail.
  if (const auto problem = window::runtimeFolderProblem()) {
    kit::logNoticeQuietly("this session has no runtime folder (XDG_RUNTIME_DIR), so the sound server and the "
                          "desktop's services may be out of reach (--verbose tells more)");
    kit::logDetail(kit::Message::verbatim(*problem));
  }
  SDL_StopTextInput();  // SDL starts with text input on; it follows the field being edited

  // One window app per settings store: a second start raises the first one's window. The launch ahead
  // took the lock before it touched the store; it did not when the display had not answered.
  std::optional<window::InstanceLock>& held = ahead.lock();
  if (!held) held.emplace(paths.defaults);
  const window::InstanceLock& lock = *held;
  if (lock.state() == window::InstanceLock::State::HeldElsewhere) {
    // The launcher's token for this start is the running window's to use: it is what lets the compositor
    // bring that window in front of the one the person started us from.
    const char* token = std::getenv("XDG_ACTIVATION_TOKEN");
    const kit::Result<void> raised = window::activateRunningInstance(paths.defaults, token ? token : "");
    if (raised) {
      kit::logNoticeQuietly("Pellimore is already running; its window was raised");
      return 0;
    }
    /* TRANSLATORS: %1$s is the settings file, %2$s the reason. */
    kit::logNoticeQuietly(kit::Message("Pellimore is already running on %s and its window could not be raised (%s)",
                                       paths.defaults.string(), raised.error().message));
    return 1;
  }
  if (lock.state() == window::InstanceLock::State::Unavailable)
    /* TRANSLATORS: %1$s is the lock file, %2$s the system's reason. */
    kit::logNoticeQuietly(kit::Message("cannot lock %s (%s): a second start will not be noticed", lock.path().string(), lock.why()));

  window::ScreenOptions options;
  options.scale = cl.scale;
  options.fullscreen = cl.fullscreen;
  if (cl.screenGiven) options.screen = paths.screen;
  options.icon = paths.resources / "Icon-128.png";
  std::error_code missing;
  if (!std::filesystem::exists(options.icon, missing)) options.icon = paths.resources / "Icon.png";
  auto opened = window::SdlScreen::open(options);
  if (!opened) return noDisplay(opened.error().message);
  std::unique_ptr<window::SdlScreen> screen = std::move(*opened);
  // The window has the size the display gave it (a phone's shell maximises every window): the screen the
  // app launches on.
  if (!screenKnown) ahead.tellScreen(screen->windowScreen());

  window::LaunchAhead::Outcome launched = ahead.wait();
  if (!launched.launched && launched.interfaceError.empty()) {
    app->platform.setScreenSize(screen->windowScreen());
    const kit::Result<void> launch = app->launch();
    launched.launched = launch.has_value();
    if (!launch) launched.interfaceError = launch.error().describe();
  }
  if (!launched.launched) {
    std::cerr << launched.interfaceError << '\n';
    return 2;
  }
  if (!app->cache) app->cache.emplace(fonts.fonts());
  Host host(*screen, busEvent, paths.defaults, std::move(app), std::move(launched.frame));
  host.drawFirstFrame();
  if (std::getenv("PELLIMORE_EXIT_AFTER_FIRST_FRAME")) {
    std::cout << "first frame" << std::endl;  // read by the start-up benchmark
    return 0;
  }
  return host.run();
}
