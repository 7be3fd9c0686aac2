// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Runs the app with a virtual clock and no screen, driven by a script, and prints the trace.
#include <ctime>
#include <istream>
#include <memory>
#include <optional>
#include <ostream>
#include <string>

#include "app/AppDelegate.h"
#include "host/headless/ScratchStore.h"
#include "render/Renderer.h"
#include "host/headless/Script.h"
#include "host/headless/Trace.h"
#include "platform/toolkit/Platform.h"
#include "platform/toolkit/StatusBar.h"
#include "platform/toolkit/TouchRouter.h"

namespace headless {

class HeadlessHost {
 public:
  // `errors` receives the message of an error event and of a bad interface file.
  HeadlessHost(kit::PlatformConfig paths, std::ostream& trace, std::ostream& errors);
  ~HeadlessHost();

  // Runs a whole script: 0 when it ran to its end, 1 after an error event, 2 for a malformed script
  // or an interface file that stops start-up. `scriptName` names the script in messages.
  int run(std::string_view script, const std::string& scriptName);
  // Runs one parsed command; throws CommandError for what a person could not do.
  void execute(const Command& command);

  [[nodiscard]] bool running() const { return static_cast<bool>(m_app); }
  [[nodiscard]] Json dump() const;
  [[nodiscard]] Trace& trace() { return m_trace; }
  [[nodiscard]] kit::VirtualClock& clock() { return m_clock; }
  [[nodiscard]] const std::shared_ptr<ViewController>& controller() const;
  // The screen as a snapshot draws it now (the app must be running).
  [[nodiscard]] render::Scene scene() const;

 private:
  // One operation a command.
  void launch(const Command& c);
  void quit(const Command& c);
  void wait(const Command& c);
  void dumpCommand(const Command& c);
  void tap(const Command& c);
  void send(const Command& c);
  void type(const Command& c);
  void select(const Command& c);
  void slide(const Command& c);
  void answerAlert(const Command& c);
  void contact(const Command& c);
  void photo(const Command& c);
  void cancelPicker(const Command& c);
  void proximity(const Command& c);
  void snapshot(const Command& c);
  void read(const Command& c);
  void where(const Command& c);
  void opener(const Command& c);
  void store(const Command& c);
  void language(const Command& c);
  void statusBar(const Command& c);
  void battery(const Command& c);
  void time(const Command& c);

  template <class Picker>
  std::shared_ptr<Picker> openPicker(const char* what) const;
  void requireRunning(const Command& c) const;
  kit::View reachable(const std::string& id, const Command& c) const;
  // The status bar as it stands at the virtual clock's now.
  [[nodiscard]] kit::StatusBar statusBarNow() const;

  kit::PlatformConfig m_paths;
  bool m_storeGiven = false;                   // --defaults named a store: `store scratch` leaves it be
  bool m_launched = false;                     // a launch has run: the store is no longer to be chosen
  std::optional<ScratchStore> m_scratch;       // `store scratch`: the run's own store, removed at the end
  std::ostream& m_errors;
  kit::VirtualClock m_clock;
  Trace m_trace;
  kit::SilentAudioOutput m_audio;
  kit::RecordingURLOpener m_urls;
  std::unique_ptr<kit::Platform> m_platform;
  std::unique_ptr<AppDelegate> m_app;
  std::unique_ptr<kit::TouchRouter> m_touch;  // the user's finger on the screen
  // The phone's status bar over the app (`statusbar`, `battery`, `time`): hidden until a script shows it,
  // as in a window under the phone shell's own bar; no battery until one is given. Its local time is the
  // machine's when the host started, or the `time` given, moved on by the virtual clock.
  kit::StatusBar m_statusBar;
  std::time_t m_wallAtZero = std::time(nullptr);  // the local time at the virtual clock's zero
  kit::HourCycle m_hourCycle = kit::environmentHourCycle();
};

class CommandError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Thrown when start-up stops on a bad interface file (exit status 2).
class StartupError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace headless
