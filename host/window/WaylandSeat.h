// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Choosing SDL's video driver. Under a Wayland compositor the window runs natively (no XWayland), with
// one exception: SDL 2.26 dereferences a null seat during SDL_Init when the compositor offers no wl_seat
// (Weston's headless backend, which has no input devices), and the process dies. A compositor without a
// seat has no keyboard, pointer or touch to drive the app with anyway; there X11 is used when it is
// there, else the start fails with a clear message.
#include <optional>
#include <string>

namespace window {

// What is wrong with the session's runtime folder (XDG_RUNTIME_DIR), where the Wayland compositor's, the
// sound server's and the session bus's sockets are: nothing when it is a folder.
std::optional<std::string> runtimeFolderProblem();

// Whether the Wayland compositor named by the environment offers a seat; nothing when none is reachable.
std::optional<bool> waylandOffersSeat();

struct DriverChoice {
  std::string hint;   // for SDL_HINT_VIDEODRIVER; empty to leave SDL's own order
  std::string error;  // when the app cannot start on this display
};

// `asked`: SDL_VIDEODRIVER as the user set it (or empty); `seat`: waylandOffersSeat(); `x11`: an X display is named.
DriverChoice chooseVideoDriver(const std::string& asked, std::optional<bool> seat, bool x11);

}  // namespace window
