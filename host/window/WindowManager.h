// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Whether a window manager looks after the window. Fullscreen in SDL is a request to the window manager
// (_NET_WM_STATE on X11); on a bare X server (a kiosk, a test's private server) nobody answers it, and the
// window has to take the display's size itself.
#include <SDL.h>

namespace window {

// True on Wayland (the compositor manages every window) and on X11 when a window manager announces itself
// (_NET_SUPPORTING_WM_CHECK on the root window).
bool windowManaged(SDL_Window* window);

}  // namespace window
