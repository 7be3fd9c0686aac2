// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A private X server (Xvfb on a display number it picks itself) and the hands and eyes on it: xdotool
// clicks and types into a window, ImageMagick's import takes its picture.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tests/e2e/support/Pixels.h"
#include "tests/e2e/support/Process.h"

namespace e2e {

class XServer {
 public:
  // Starts Xvfb with one 1280 x 1024 screen. Null, with the reason in `why`, when Xvfb is not installed
  // (`missing` is then set) or does not come up.
  static std::unique_ptr<XServer> start(std::string& why, bool& missing);
  // The same with one screen of `size` ("WIDTHxHEIGHT").
  static std::unique_ptr<XServer> start(std::string& why, bool& missing, const std::string& size);
  ~XServer();

  [[nodiscard]] const std::string& display() const { return m_display; }
  // The environment a client of this server gets: its display, and no session bus to wait for.
  [[nodiscard]] Env env() const;

  // The id of the visible window titled exactly `title`, waiting for it up to `limit`.
  std::optional<std::string> findWindow(const std::string& title, milliseconds limit) const;
  // A click with the first button at pixel (x, y) of `window`.
  bool click(const std::string& window, int x, int y) const;
  // Scroll-wheel notches at pixel (x, y): towards the user when `notches` > 0.
  bool scroll(const std::string& window, int x, int y, int notches) const;
  // Types `text` into `window` (given the keyboard focus first).
  bool type(const std::string& window, const std::string& text) const;
  // Presses keys by their X names, one after another ("Home", "shift+Right", "Return").
  bool keys(const std::string& window, const std::vector<std::string>& names) const;
  // The window's picture; empty when it cannot be taken.
  [[nodiscard]] Image capture(const std::string& window, const std::filesystem::path& scratch) const;

 private:
  XServer() = default;
  bool xdotool(std::vector<std::string> args) const;

  std::unique_ptr<Process> m_server;
  std::string m_display;
};

}  // namespace e2e
