// SPDX-License-Identifier: GPL-3.0-or-later
// Gives a headless wlroots compositor (phoc) a seat: it offers none until an input device exists, and
// SDL 2.26 cannot start on a compositor without one. A virtual pointer (wlr-virtual-pointer-unstable-v1,
// with the seat left to the compositor) is such a device. It lasts as long as this program runs; it
// prints "seat" once the compositor has taken it. With a FIFO as its argument it also clicks: each line
// "click X Y WIDTH HEIGHT" read there is a left click at (X, Y) of an output WIDTH x HEIGHT.
//
// The protocol's two requests are declared here by hand, as wayland-scanner would: its XML is not in
// Debian's wayland-protocols.
#include <wayland-client.h>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

const wl_interface* kNoTypes[] = {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
extern const wl_interface virtualPointerInterface;
const wl_interface* kCreateTypes[] = {&wl_seat_interface, &virtualPointerInterface};

enum Request : uint32_t { kMotionAbsolute = 1, kButton = 2, kFrame = 4, kDestroy = 8 };
const wl_message kPointerRequests[] = {{"motion", "uff", kNoTypes},         {"motion_absolute", "uuuuu", kNoTypes},
                                       {"button", "uuu", kNoTypes},         {"axis", "uuf", kNoTypes},
                                       {"frame", "", kNoTypes},             {"axis_source", "u", kNoTypes},
                                       {"axis_stop", "uu", kNoTypes},       {"axis_discrete", "uufi", kNoTypes},
                                       {"destroy", "", kNoTypes}};
const wl_interface virtualPointerInterface = {"zwlr_virtual_pointer_v1", 1, 9, kPointerRequests, 0, nullptr};
constexpr uint32_t kLeftButton = 0x110;  // BTN_LEFT

const wl_message kManagerRequests[] = {{"create_virtual_pointer", "?on", kCreateTypes}, {"destroy", "", kNoTypes}};
const wl_interface managerInterface = {"zwlr_virtual_pointer_manager_v1", 1, 2, kManagerRequests, 0, nullptr};

struct Globals {
  wl_proxy* manager = nullptr;
  bool seat = false;
};

volatile std::sig_atomic_t g_stop = 0;

}  // namespace

int main(int argc, char** argv) {
  wl_display* display = wl_display_connect(nullptr);
  if (!display) {
    std::fprintf(stderr, "give-seat: no Wayland display\n");
    return 1;
  }
  Globals g;
  static const wl_registry_listener listener = {
      [](void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t) {
        auto* g = static_cast<Globals*>(data);
        if (std::strcmp(interface, managerInterface.name) == 0)
          g->manager = static_cast<wl_proxy*>(wl_registry_bind(registry, name, &managerInterface, 1));
        if (std::strcmp(interface, "wl_seat") == 0) g->seat = true;
      },
      [](void*, wl_registry*, uint32_t) {}};
  wl_registry* registry = wl_display_get_registry(display);
  wl_registry_add_listener(registry, &listener, &g);
  wl_display_roundtrip(display);
  if (!g.manager) {
    std::fprintf(stderr, "give-seat: the compositor has no virtual pointers\n");
    return 1;
  }
  wl_proxy* pointer = wl_proxy_marshal_constructor(g.manager, 0, &virtualPointerInterface, nullptr, nullptr);
  wl_display_roundtrip(display);
  // The seat is announced to every client, this one too.
  for (int i = 0; i < 50 && !g.seat; ++i) wl_display_roundtrip(display);
  if (!g.seat) {
    std::fprintf(stderr, "give-seat: the compositor made no seat\n");
    return 1;
  }
  std::printf("seat\n");
  std::fflush(stdout);
  std::signal(SIGTERM, [](int) { g_stop = 1; });
  // The FIFO is opened without waiting for a writer; a writer that comes and goes is waited for again.
  const int commands = argc > 1 ? ::open(argv[1], O_RDWR | O_NONBLOCK | O_CLOEXEC) : -1;
  std::string pending;
  uint32_t time = 0;
  while (!g_stop) {
    wl_display_flush(display);
    pollfd fds[2] = {{wl_display_get_fd(display), POLLIN, 0}, {commands, POLLIN, 0}};
    if (::poll(fds, commands >= 0 ? 2 : 1, -1) < 0) continue;
    if ((fds[0].revents & POLLIN) && wl_display_dispatch(display) < 0) break;
    if (commands < 0 || !(fds[1].revents & POLLIN)) continue;
    char buf[256];
    const ssize_t n = ::read(commands, buf, sizeof buf);
    if (n > 0) pending.append(buf, static_cast<std::size_t>(n));
    for (std::size_t end; (end = pending.find('\n')) != std::string::npos; pending.erase(0, end + 1)) {
      unsigned x = 0, y = 0, w = 0, h = 0;
      if (std::sscanf(pending.substr(0, end).c_str(), "click %u %u %u %u", &x, &y, &w, &h) != 4) continue;
      wl_proxy_marshal(pointer, kMotionAbsolute, time += 10, x, y, w, h);
      wl_proxy_marshal(pointer, kFrame);
      wl_proxy_marshal(pointer, kButton, time += 10, kLeftButton, 1u);
      wl_proxy_marshal(pointer, kFrame);
      wl_proxy_marshal(pointer, kButton, time += 60, kLeftButton, 0u);
      wl_proxy_marshal(pointer, kFrame);
      wl_display_flush(display);
      std::printf("clicked %u %u\n", x, y);
      std::fflush(stdout);
    }
  }
  if (commands >= 0) ::close(commands);
  wl_proxy_marshal(pointer, kDestroy);
  wl_proxy_destroy(pointer);
  wl_display_disconnect(display);
  return 0;
}
