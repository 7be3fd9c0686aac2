// SPDX-License-Identifier: GPL-3.0-or-later
// Another app's window for the activation tests: a toplevel filled with one colour (magenta) that says on
// standard output what the compositor tells it and what it is given:
//   "activated" / "deactivated"  when its toplevel's activated state changes (it is in front, or not);
//   "token T"                     once a click on it has given it an activation token from that click
//                                 (xdg_activation_v1, with the seat and the serial of the button press),
//                                 which the test hands to the program it starts, as a launcher does.
// With --no-serial the token is asked for without a seat and serial, as a program that was not clicked.
#include <sys/mman.h>
#include <unistd.h>

#include <poll.h>
#include <wayland-client.h>

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "xdg-activation-v1-client-protocol.h"
#include "xdg-shell-client-protocol.h"

namespace {

// Connects to the compositor, maps one solid-colour toplevel and then sits in a poll loop until it
// is closed or terminated. Nearly all the work happens in listener callbacks that share one Client
// passed as their user data: the registry fills in the globals, the toplevel configure leaves
// pending values, and the surface configure applies them, draws and reports activation. A button
// press follows another path, from seat to pointer to a single token request whose answer arrives
// in a later dispatch.
constexpr uint32_t kMagenta = 0xffff00ff;

struct Client {
  wl_display* display = nullptr;
  wl_compositor* compositor = nullptr;
  wl_shm* shm = nullptr;
  wl_seat* seat = nullptr;
  wl_pointer* pointer = nullptr;
  xdg_wm_base* shell = nullptr;
  xdg_activation_v1* activation = nullptr;
  wl_surface* surface = nullptr;
  xdg_surface* xdgSurface = nullptr;
  xdg_toplevel* toplevel = nullptr;
  wl_buffer* buffer = nullptr;
  int width = 0, height = 0;
  int pendingWidth = 0, pendingHeight = 0;
  bool pendingActivated = false;
  // Being neither 0 nor 1, -1 differs from whatever the first configure brings, so that configure
  // prints a line in either case.
  int activated = -1;  // unknown until the first configure
  bool withSerial = true;
  bool asked = false;
};

// Set by the SIGTERM handler and by the toplevel's close event; the main loop tests it on each
// pass.
volatile std::sig_atomic_t g_stop = 0;

void say(const std::string& line) {
  std::printf("%s\n", line.c_str());
  // Output to a pipe is block buffered, so without the flush a reader would not see the line while
  // the window is still up.
  std::fflush(stdout);
}

// A buffer of the size the compositor asked for, in one colour.
wl_buffer* filled(Client& c, int width, int height) {
  // Four bytes a pixel with no row padding: 320 x 480 gives a stride of 1280 and a size of 614400
  // bytes.
  const int stride = width * 4, size = stride * height;
  const int fd = ::memfd_create("pellimore-front-window", MFD_CLOEXEC);
  if (fd < 0 || ::ftruncate(fd, size) != 0) return nullptr;
  void* pixels = ::mmap(nullptr, static_cast<std::size_t>(size), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  if (pixels == MAP_FAILED) {
    ::close(fd);
    return nullptr;
  }
  auto* p = static_cast<uint32_t*>(pixels);
  for (int i = 0; i < width * height; ++i) p[i] = kMagenta;
  ::munmap(pixels, static_cast<std::size_t>(size));
  // libwayland duplicates the descriptor when it queues the request, so it can be closed below.
  // Destroying the pool is fine too, as its memory stays until the buffers made from it are gone.
  wl_shm_pool* pool = wl_shm_create_pool(c.shm, fd, size);
  wl_buffer* buffer = wl_shm_pool_create_buffer(pool, 0, width, height, stride, WL_SHM_FORMAT_XRGB8888);
  wl_shm_pool_destroy(pool);
  ::close(fd);
  return buffer;
}

// Asks at most once in the life of the process: asked is never cleared, so later clicks do
// nothing.
void askForToken(Client& c, uint32_t serial) {
  if (c.asked || !c.activation) return;
  c.asked = true;
  xdg_activation_token_v1* token = xdg_activation_v1_get_activation_token(c.activation);
  // Static because libwayland keeps the pointer to the listener, and the answer comes after this
  // function has returned.
  static const xdg_activation_token_v1_listener listener = {
      [](void*, xdg_activation_token_v1* t, const char* value) {
        say(std::string("token ") + value);
        xdg_activation_token_v1_destroy(t);
      }};
  xdg_activation_token_v1_add_listener(token, &listener, &c);
  // The serial has to be set before the commit, which ends the description of the token.
  if (c.withSerial) xdg_activation_token_v1_set_serial(token, serial, c.seat);
  xdg_activation_token_v1_commit(token);
}

// The nine handlers cover the pointer events up to seat version 5. An event with no handler makes
// libwayland abort, so binding a higher seat version means adding handlers here first.
const wl_pointer_listener kPointerListener = {
    [](void*, wl_pointer*, uint32_t, wl_surface*, wl_fixed_t, wl_fixed_t) {},
    [](void*, wl_pointer*, uint32_t, wl_surface*) {},
    [](void*, wl_pointer*, uint32_t, wl_fixed_t, wl_fixed_t) {},
    [](void* data, wl_pointer*, uint32_t serial, uint32_t, uint32_t, uint32_t state) {
      if (state == WL_POINTER_BUTTON_STATE_PRESSED) askForToken(*static_cast<Client*>(data), serial);
    },
    [](void*, wl_pointer*, uint32_t, uint32_t, wl_fixed_t) {},
    [](void*, wl_pointer*) {},
    [](void*, wl_pointer*, uint32_t) {},
    [](void*, wl_pointer*, uint32_t, uint32_t) {},
    [](void*, wl_pointer*, uint32_t, int32_t) {}};

const wl_seat_listener kSeatListener = {
    [](void* data, wl_seat* seat, uint32_t capabilities) {
      auto& c = *static_cast<Client*>(data);
      // Capabilities can be announced repeatedly; the check keeps one pointer, so a press is not
      // reported twice.
      if ((capabilities & WL_SEAT_CAPABILITY_POINTER) && !c.pointer) {
        c.pointer = wl_seat_get_pointer(seat);
        wl_pointer_add_listener(c.pointer, &kPointerListener, &c);
      }
    },
    [](void*, wl_seat*, const char*) {}};

// A compositor may treat a client that leaves its pings unanswered as hung.
const xdg_wm_base_listener kShellListener = {[](void*, xdg_wm_base* shell, uint32_t serial) { xdg_wm_base_pong(shell, serial); }};

const xdg_toplevel_listener kToplevelListener = {
    [](void* data, xdg_toplevel*, int32_t width, int32_t height, wl_array* states) {
      auto& c = *static_cast<Client*>(data);
      // Only stored here: the xdg_surface configure that ends the sequence applies them.
      c.pendingWidth = width;
      c.pendingHeight = height;
      // Each configure carries the full set of states, so a missing activated entry means the
      // window is not active.
      c.pendingActivated = false;
      // wl_array counts its size in bytes, hence the comparison through char pointers.
      for (auto* s = static_cast<uint32_t*>(states->data);
           reinterpret_cast<char*>(s) < static_cast<char*>(states->data) + states->size; ++s)
        if (*s == XDG_TOPLEVEL_STATE_ACTIVATED) c.pendingActivated = true;
    },
    [](void*, xdg_toplevel*) { g_stop = 1; }};

const xdg_surface_listener kXdgSurfaceListener = {[](void* data, xdg_surface* surface, uint32_t serial) {
  auto& c = *static_cast<Client*>(data);
  xdg_surface_ack_configure(surface, serial);
  // A zero from the compositor leaves that dimension to the client: 0 x 0 becomes 320 x 480, and
  // 360 x 0 becomes 360 x 480.
  const int width = c.pendingWidth > 0 ? c.pendingWidth : 320, height = c.pendingHeight > 0 ? c.pendingHeight : 480;
  // A configure that changes only the activation reuses the buffer.
  if (!c.buffer || width != c.width || height != c.height) {
    if (c.buffer) wl_buffer_destroy(c.buffer);
    c.buffer = filled(c, width, height);
    c.width = width;
    c.height = height;
  }
  wl_surface_attach(c.surface, c.buffer, 0, 0);
  wl_surface_damage(c.surface, 0, 0, width, height);
  wl_surface_commit(c.surface);
  if (static_cast<int>(c.pendingActivated) != c.activated) {
    c.activated = c.pendingActivated;
    say(c.activated ? "activated" : "deactivated");
  }
}};

void announced(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t version) {
  auto& c = *static_cast<Client*>(data);
  // Binding above the advertised version is a protocol error, so the lower one is taken: offered 3
  // and wanted 4 binds 3.
  const auto bind = [&](const wl_interface* type, uint32_t want) {
    return wl_registry_bind(registry, name, type, version < want ? version : want);
  };
  if (std::strcmp(interface, wl_compositor_interface.name) == 0)
    c.compositor = static_cast<wl_compositor*>(bind(&wl_compositor_interface, 4));
  else if (std::strcmp(interface, wl_shm_interface.name) == 0)
    c.shm = static_cast<wl_shm*>(bind(&wl_shm_interface, 1));
  else if (std::strcmp(interface, wl_seat_interface.name) == 0 && !c.seat) {
    c.seat = static_cast<wl_seat*>(bind(&wl_seat_interface, 5));
    wl_seat_add_listener(c.seat, &kSeatListener, &c);
  } else if (std::strcmp(interface, xdg_wm_base_interface.name) == 0) {
    c.shell = static_cast<xdg_wm_base*>(bind(&xdg_wm_base_interface, 1));
    xdg_wm_base_add_listener(c.shell, &kShellListener, &c);
  } else if (std::strcmp(interface, xdg_activation_v1_interface.name) == 0)
    c.activation = static_cast<xdg_activation_v1*>(bind(&xdg_activation_v1_interface, 1));
}

}  // namespace

int main(int argc, char** argv) {
  Client c;
  c.withSerial = !(argc > 1 && std::strcmp(argv[1], "--no-serial") == 0);
  c.display = wl_display_connect(nullptr);
  if (!c.display) {
    std::fprintf(stderr, "front-window: no Wayland display\n");
    return 1;
  }
  static const wl_registry_listener registryListener = {announced, [](void*, wl_registry*, uint32_t) {}};
  wl_registry* registry = wl_display_get_registry(c.display);
  wl_registry_add_listener(registry, &registryListener, &c);
  // Waits until the globals have been announced, which the check below relies on.
  wl_display_roundtrip(c.display);
  if (!c.compositor || !c.shm || !c.shell || !c.seat || !c.activation) {
    std::fprintf(stderr, "front-window: the compositor lacks a global this needs\n");
    return 1;
  }
  c.surface = wl_compositor_create_surface(c.compositor);
  c.xdgSurface = xdg_wm_base_get_xdg_surface(c.shell, c.surface);
  xdg_surface_add_listener(c.xdgSurface, &kXdgSurfaceListener, &c);
  c.toplevel = xdg_surface_get_toplevel(c.xdgSurface);
  xdg_toplevel_add_listener(c.toplevel, &kToplevelListener, &c);
  xdg_toplevel_set_title(c.toplevel, "Another app");
  xdg_toplevel_set_app_id(c.toplevel, "org.example.AnotherApp");
  // This commit carries no buffer on purpose: it asks for the first configure, and attaching a
  // buffer before that is a protocol error.
  wl_surface_commit(c.surface);
  std::signal(SIGTERM, [](int) { g_stop = 1; });
  while (!g_stop) {
    // Requests made in callbacks are only queued; unflushed, they would wait while poll sleeps.
    wl_display_flush(c.display);
    pollfd fd = {wl_display_get_fd(c.display), POLLIN, 0};
    const int ready = ::poll(&fd, 1, 200);
    // A signal interrupts poll; going round again tests g_stop.
    if (ready < 0) continue;
    if ((fd.revents & POLLIN) && wl_display_dispatch(c.display) < 0) break;
    // The whole window is drawn again now and then: phoc paints its output only where something
    // changed, and a window brought in front over this one changes nothing there by itself.
    if (ready == 0 && c.buffer) {
      wl_surface_attach(c.surface, c.buffer, 0, 0);
      wl_surface_damage(c.surface, 0, 0, c.width, c.height);
      wl_surface_commit(c.surface);
    }
  }
  wl_display_disconnect(c.display);
  return 0;
}
