// SPDX-License-Identifier: GPL-3.0-or-later
#include "host/window/WaylandSeat.h"

#include <wayland-client.h>

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace window {

std::optional<std::string> runtimeFolderProblem() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (!runtime || !*runtime) return "XDG_RUNTIME_DIR is not set";
  struct stat st {};
  if (::stat(runtime, &st) != 0) return "XDG_RUNTIME_DIR=" + std::string(runtime) + ": " + std::strerror(errno);
  if (!S_ISDIR(st.st_mode)) return "XDG_RUNTIME_DIR=" + std::string(runtime) + ": not a folder";
  return std::nullopt;
}

std::optional<bool> waylandOffersSeat() {
  // Without a runtime folder libwayland says so on stderr; SDL would not find a compositor either.
  const char* name = std::getenv("WAYLAND_DISPLAY");
  if (name && !*name) return std::nullopt;
  if (!(name && name[0] == '/') && runtimeFolderProblem()) return std::nullopt;
  wl_display* display = wl_display_connect(nullptr);
  if (!display) return std::nullopt;
  bool seat = false;
  static const wl_registry_listener listener = {
      [](void* data, wl_registry*, uint32_t, const char* interface, uint32_t) {
        if (std::strcmp(interface, wl_seat_interface.name) == 0) *static_cast<bool*>(data) = true;
      },
      [](void*, wl_registry*, uint32_t) {}};
  wl_registry* registry = wl_display_get_registry(display);
  wl_registry_add_listener(registry, &listener, &seat);
  const bool answered = wl_display_roundtrip(display) >= 0;
  wl_registry_destroy(registry);
  wl_display_disconnect(display);
  if (!answered) return std::nullopt;
  return seat;
}

DriverChoice chooseVideoDriver(const std::string& asked, std::optional<bool> seat, bool x11) {
  const bool wantsWayland = asked.empty() || asked.find("wayland") != std::string::npos;
  if (seat && !*seat && wantsWayland) {
    if (x11 && (asked.empty() || asked.find("x11") != std::string::npos)) return {"x11", {}};
    return {{}, "the Wayland compositor offers no seat (no keyboard, pointer or touch), which SDL " +
                    std::string("2.26 cannot start without")};
  }
  // Native Wayland first where there is a compositor with a seat; X11 (or XWayland) otherwise.
  if (asked.empty() && seat) return {"wayland,x11", {}};
  // No compositor answered: SDL's other drivers without Wayland, so that SDL does not knock at it, whose
  // library says on standard error what it did not find (X11 alone where an X display is named).
  if (asked.empty() && !seat) return {x11 ? "x11" : "x11,kmsdrm,offscreen,dummy", {}};
  return {};
}

}  // namespace window
