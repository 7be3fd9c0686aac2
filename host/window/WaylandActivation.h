// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Bringing the window to the front on Wayland with an activation token that came from the person's input
// (a launcher's, handed on by a second start). SDL 2.26 cannot take one: its own raise asks for a token
// of its own, without any input event's serial, which a compositor that weighs focus requests may refuse.
// This binds xdg_activation_v1 on SDL's own display connection, on an event queue of its own so that
// SDL's dispatching never sees its events, and activates the window's surface with the token given.
#include <SDL.h>

#include <string>

struct wl_display;
struct wl_surface;
struct wl_event_queue;
struct wl_registry;
struct xdg_activation_v1;

namespace window {

class WaylandActivation {
 public:
  // Nothing is bound when the window is not a Wayland one or the compositor lacks the protocol.
  explicit WaylandActivation(SDL_Window* window);
  ~WaylandActivation();
  WaylandActivation(const WaylandActivation&) = delete;
  WaylandActivation& operator=(const WaylandActivation&) = delete;

  [[nodiscard]] bool onWayland() const { return m_display != nullptr; }
  [[nodiscard]] bool available() const { return m_activation != nullptr; }

  // Asks the compositor to activate the window with `token`; false when that cannot be asked (no
  // protocol, an empty token). The compositor decides, and says nothing back.
  bool activate(const std::string& token);

 private:
  wl_display* m_display = nullptr;
  wl_surface* m_surface = nullptr;
  wl_event_queue* m_queue = nullptr;
  wl_display* m_wrapper = nullptr;  // the display as a proxy on m_queue
  wl_registry* m_registry = nullptr;
  xdg_activation_v1* m_activation = nullptr;
};

}  // namespace window
