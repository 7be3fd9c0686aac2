// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The app and the toolkit platform under it, as the window host holds them, and their launch ahead of the
// window. Launching (reading the interface file, opening the settings store, the launch prompts) and
// drawing the first frame take 15-20 ms; SDL's connection to the display takes 30-40 ms of round trips
// on the main thread, which has nothing else to do meanwhile. So the app is launched, and its first frame
// drawn, on a thread of their own while SDL connects, and the main thread takes them over once the window
// is open.
//
// Nothing of the app is touched by the main thread until it has waited for the launch, and the launch
// touches nothing of SDL's: the thread uses the C locale of its own (SDL switches the process's locale
// while it opens the keyboard's input method), and the audio's SDL event is registered before it starts.
#include <cairo.h>

#include <exception>
#include <latch>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "app/AppDelegate.h"
#include "host/window/SdlAudio.h"
#include "host/window/SingleInstance.h"
#include "host/window/WindowObserver.h"
#include "platform/core/Clock.h"
#include "platform/toolkit/Platform.h"
#include "platform/toolkit/URLOpener.h"
#include "render/FontWarmup.h"
#include "render/RenderCache.h"
#include "render/Renderer.h"

namespace window {

// What the app runs on in the window: built on the main thread (nothing of it waits on anything), launched
// by LaunchAhead or by launch() on the main thread.
struct WindowApp {
  explicit WindowApp(const kit::PlatformConfig& paths);
  // The platform is silenced and the app told it terminates, before the platform goes.
  ~WindowApp();
  WindowApp(const WindowApp&) = delete;
  WindowApp& operator=(const WindowApp&) = delete;

  // Launches the app; the interface file's error when it is bad (the app is dropped and the platform
  // silenced).
  kit::Result<void> launch();
  // The launched app's screen as it shows at `now` (seconds on `clock`), drawn with `cache`.
  render::Scene scene(double now);

  kit::SteadyClock clock;
  WindowObserver observer;
  SdlAudio audio{clock};
  kit::XdgURLOpener urls;
  kit::Platform platform;
  std::optional<render::RenderCache> cache;  // set once the fonts are ready
  std::unique_ptr<AppDelegate> app;
};

// A frame drawn before the window was there, at the scale the window was asked to draw at.
struct FrameAhead {
  render::Surface pixels;  // RGB24, `screen` at `scale`
  float scale = 0;
  kit::Size screen;  // points
};

class LaunchAhead {
 public:
  // Starts at once, on a thread. The app is launched only once the display the window will open on has
  // answered (else a start without a display would go through the launch prompts and the store), and
  // only while this store is not another instance's (`lock` is taken first). A frame is drawn ahead when
  // `scale` (the scale asked for on the command line) is known, 0 if not. The app's screen is the
  // platform's (`paths.screen`) when `screenKnown`; else the launch waits for tellScreen, since the
  // banner's place on it is given once, when the view loads.
  LaunchAhead(WindowApp& app, render::FontWarmup& fonts, const kit::PlatformConfig& paths, float scale,
              bool waylandAnswered, bool screenKnown = true);
  ~LaunchAhead();  // waits for it
  LaunchAhead(const LaunchAhead&) = delete;
  LaunchAhead& operator=(const LaunchAhead&) = delete;

  struct Outcome {
    bool launched = false;       // the app launched (else it was not tried, or `interfaceError`)
    std::string interfaceError;  // the interface file was bad: the message
    std::optional<FrameAhead> frame;
  };
  // Waits until the store's lock is taken (the launch goes on), or was not because the display did not
  // answer (then nothing is launched). Its window need not be open before it is known whether another
  // instance runs.
  std::optional<InstanceLock>& lock();
  // The screen the window will show, in points, once the display is known (the first call counts).
  void tellScreen(std::optional<kit::Size> points);
  // Waits for the launch. What escaped it (memory running out) is thrown here, on the main thread.
  Outcome wait();

 private:
  void run(WindowApp& app, render::FontWarmup& fonts, const kit::PlatformConfig& paths, float scale,
           bool waylandAnswered);

  Outcome m_outcome;
  std::exception_ptr m_failure;
  std::optional<InstanceLock> m_lock;
  std::latch m_lockKnown{1};
  bool m_lockTold = false;  // the thread has counted m_lockKnown down
  std::latch m_screenKnown{1};
  std::once_flag m_screenTold;
  std::optional<kit::Size> m_screen;  // told by the main thread: read by the launch after m_screenKnown
  std::thread m_thread;
};

// Whether the X display named by DISPLAY accepts a connection.
bool x11DisplayAnswers();

}  // namespace window
