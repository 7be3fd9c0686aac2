// Gives a headless wlroots compositor (phoc) a seat: it offers none until an input device exists, and
// SDL 2.26 cannot start on a compositor without one. A virtual pointer (wlr-virtual-pointer-unstable-v1,
// with the seat left to the compositor) is such a device. It lasts as long as this program runs; it
// prints "seat" once the compositor has taken it.
//
// The protocol's two requests are declared here by hand, as wayland-scanner would: its XML is not in
// Debian's wayland-protocols.
#include <wayland-client.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace {

const wl_interface* kNoTypes[] = {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
extern const wl_interface virtualPointerInterface;
const wl_interface* kCreateTypes[] = {&wl_seat_interface, &virtualPointerInterface};

const wl_message kPointerRequests[] = {{"destroy", "4", kNoTypes}};
const wl_interface virtualPointerInterface = {"zwlr_virtual_pointer_v1", 2, 1, kPointerRequests, 0, nullptr};

const wl_message kManagerRequests[] = {{"create_virtual_pointer", "?on", kCreateTypes}, {"destroy", "", kNoTypes}};
const wl_interface managerInterface = {"zwlr_virtual_pointer_manager_v1", 1, 2, kManagerRequests, 0, nullptr};

struct Globals {
  wl_proxy* manager = nullptr;
  bool seat = false;
};

volatile std::sig_atomic_t g_stop = 0;

}  // namespace

int main() {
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
  while (!g_stop && wl_display_dispatch(display) >= 0) {
  }
  wl_proxy_marshal(pointer, 0);
  wl_proxy_destroy(pointer);
  wl_display_disconnect(display);
  return 0;
}
