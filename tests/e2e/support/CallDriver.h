// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Drives the real `pellimore` binary in a window on a private X server, the way a person stages a call,
// and checks each screen against a snapshot the headless host made of the same screen. Shared by the
// end-to-end test and the window benchmarks.
#include <filesystem>
#include <memory>
#include <string>

#include "tests/e2e/support/Pixels.h"
#include "tests/e2e/support/Process.h"
#include "tests/e2e/support/XSession.h"

namespace e2e {

// Where the controls of the call are, in points of the phone screen (see resources/ViewController.xml).
struct Spot {
  float x, y;
};
inline constexpr Spot kIncomingButton{160, 228};
inline constexpr Spot kNameField{160, 152};
inline constexpr Spot kNextButton{160, 405};
inline constexpr Spot kPickerRowAbove{160, 94};  // the row above the delay wheel's band
inline constexpr Spot kPickerCentre{160, 132};
inline constexpr Spot kStartButton{160, 405};
inline constexpr Spot kAnswerButton{240, 394};
inline constexpr Spot kEndButton{160, 420};

// A band of the phone screen, in points.
struct Band {
  float x, y, width, height;
};
inline constexpr Band kWholeScreen{0, 0, 320, 480};
inline constexpr Band kNameBand{10, 56, 300, 48};     // the caller's name on the incoming-call screen
inline constexpr Band kClockBand{100, 94, 120, 24};   // the call clock
inline constexpr Band kWaitingText{0, 140, 320, 110}; // the waiting panel without its spinning indicator
inline constexpr Band kCallGrid{0, 40, 320, 50};      // the in-call screen's name (not its clock)

class CallDriver {
 public:
  static constexpr int kScale = 2;

  CallDriver(std::filesystem::path binary, const XServer& x, std::filesystem::path scratch);
  ~CallDriver();

  // A store past the launch prompts, and headless snapshots of every screen of a call by "Mum" with the
  // delay `delayRow`: main, menu, setup, setup-picked, waiting, incoming, c0 … c6 (the call clock at 00:00
  // to 00:06) and ended. False with the reason in `why`.
  bool prepare(int delayRow, std::string& why);
  // Starts the app in a window at 2x (`extra` added to its environment) and waits for its main screen.
  bool launch(const Env& extra, std::string& why);
  [[nodiscard]] Process& app() { return *m_app; }
  [[nodiscard]] const std::string& window() const { return m_window; }
  [[nodiscard]] const std::filesystem::path& dir() const { return m_dir; }
  [[nodiscard]] std::string appOutput() const;

  bool tap(Spot s);
  bool scroll(Spot s, int notches);
  bool type(const std::string& text);
  bool keys(const std::vector<std::string>& names);
  // A headless snapshot `name` of the screen after `steps` (script lines after "launch"), from the store,
  // address book and album the window starts with. Call it before launch. False with the reason in `why`.
  bool snapshot(const std::string& name, const std::string& steps, std::string& why);
  [[nodiscard]] Image screen() const;
  [[nodiscard]] Image reference(const std::string& name) const;

  // How far the screen is from reference `name` over `band`, allowing `shake` pixels sideways.
  [[nodiscard]] Match compare(const Image& screen, const std::string& name, Band band, int shake = 0) const;
  // Waits until the screen matches `name` over `band`; the last screen taken goes to `last`.
  bool waitFor(const std::string& name, Band band, milliseconds limit, int shake = 0, Image* last = nullptr);

  // Up to the waiting panel: the name "Mum", the delay row (0 by a tap above the band, others by the
  // scroll wheel), Start. False with the step that failed in `why`.
  bool stageCall(int delayRow, std::string& why);

  static Region pixels(Band b);

 private:
  std::filesystem::path m_binary;
  const XServer& m_x;
  std::filesystem::path m_dir;
  std::unique_ptr<Process> m_app;
  std::string m_window;
};

}  // namespace e2e
