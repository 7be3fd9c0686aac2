// SPDX-License-Identifier: GPL-3.0-or-later
// An on-screen keyboard as phoc sees one: a virtual keyboard (zwp_virtual_keyboard_v1, the protocol
// on-screen keyboards use) with a keymap of its own whose layout has no name, as theirs have, that presses
// one key ("a") and holds it until it is ended (SIGTERM), when it lets it go. It prints "held" once the
// compositor has the key down, so that a window mapped after that gets the keyboard focus with the key held.
//
// The protocol's requests are declared here by hand, as wayland-scanner would: its XML is not in
// Debian's wayland-protocols.
#include <poll.h>
#include <sys/mman.h>
#include <unistd.h>

#include <wayland-client.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

const wl_interface* kNoTypes[] = {nullptr, nullptr, nullptr, nullptr, nullptr};
const wl_message kKeyboardRequests[] = {{"keymap", "uhu", kNoTypes},
                                        {"key", "uuu", kNoTypes},
                                        {"modifiers", "uuuu", kNoTypes},
                                        {"destroy", "", kNoTypes}};
const wl_interface virtualKeyboardInterface = {"zwp_virtual_keyboard_v1", 1, 4, kKeyboardRequests, 0, nullptr};
const wl_interface* kCreateTypes[] = {&wl_seat_interface, &virtualKeyboardInterface};
const wl_message kManagerRequests[] = {{"create_virtual_keyboard", "on", kCreateTypes}};
const wl_interface managerInterface = {"zwp_virtual_keyboard_manager_v1", 1, 1, kManagerRequests, 0, nullptr};

enum Request : uint32_t { kSendKeymap = 0, kKey = 1, kDestroy = 3 };
constexpr uint32_t kXkbV1 = 1;   // WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1
constexpr uint32_t kKeyA = 30;   // KEY_A, the evdev code: keycode 38 in the keymap
constexpr const char* kKeymap =
    "xkb_keymap {\n"
    "xkb_keycodes \"(unnamed)\" { minimum = 8; maximum = 255; <K1> = 38; };\n"
    "xkb_types \"(unnamed)\" { include \"complete\" };\n"
    "xkb_compatibility \"(unnamed)\" { include \"complete\" };\n"
    "xkb_symbols \"(unnamed)\" { key <K1> { [ a ] }; };\n"
    "};\n";

struct Globals {
  wl_proxy* manager = nullptr;
  wl_seat* seat = nullptr;
};

volatile std::sig_atomic_t g_stop = 0;

}  // namespace

int main() {
  wl_display* display = wl_display_connect(nullptr);
  if (!display) {
    std::fprintf(stderr, "hold-key: no Wayland display\n");
    return 1;
  }
  Globals g;
  static const wl_registry_listener listener = {
      [](void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t) {
        auto* g = static_cast<Globals*>(data);
        if (std::strcmp(interface, managerInterface.name) == 0)
          g->manager = static_cast<wl_proxy*>(wl_registry_bind(registry, name, &managerInterface, 1));
        if (std::strcmp(interface, "wl_seat") == 0 && !g->seat)
          g->seat = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
      },
      [](void*, wl_registry*, uint32_t) {}};
  wl_registry* registry = wl_display_get_registry(display);
  wl_registry_add_listener(registry, &listener, &g);
  wl_display_roundtrip(display);
  if (!g.manager || !g.seat) {
    std::fprintf(stderr, "hold-key: the compositor has no virtual keyboards or no seat\n");
    return 1;
  }
  wl_proxy* keyboard = wl_proxy_marshal_constructor(g.manager, 0, &virtualKeyboardInterface, g.seat, nullptr);
  const std::size_t size = std::strlen(kKeymap) + 1;
  const int fd = ::memfd_create("pellimore-hold-key", MFD_CLOEXEC);
  if (fd < 0 || ::write(fd, kKeymap, size) != static_cast<ssize_t>(size)) return 1;
  wl_proxy_marshal(keyboard, kSendKeymap, kXkbV1, fd, static_cast<uint32_t>(size));
  ::close(fd);
  wl_proxy_marshal(keyboard, kKey, 10u, kKeyA, 1u);
  wl_display_roundtrip(display);
  std::printf("held\n");
  std::fflush(stdout);
  std::signal(SIGTERM, [](int) { g_stop = 1; });
  while (!g_stop) {
    wl_display_flush(display);
    pollfd fd = {wl_display_get_fd(display), POLLIN, 0};
    if (::poll(&fd, 1, -1) < 0) continue;  // a signal: g_stop says whether to end
    if ((fd.revents & POLLIN) && wl_display_dispatch(display) < 0) break;
  }
  wl_proxy_marshal(keyboard, kKey, 20u, kKeyA, 0u);
  wl_proxy_marshal(keyboard, kDestroy);
  wl_proxy_destroy(keyboard);
  wl_display_roundtrip(display);
  wl_display_disconnect(display);
  return 0;
}
