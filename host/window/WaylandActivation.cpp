// SPDX-License-Identifier: GPL-3.0-or-later
#include "host/window/WaylandActivation.h"

#include <SDL_syswm.h>
#include <wayland-client.h>

#include <cstring>

#include "xdg-activation-v1-client-protocol.h"

namespace window {

namespace {

// The constructor borrows SDL's display and surface, then a single registry pass lets the listener
// store the bound global straight into m_activation through its data pointer. activate() only
// sends a request on that object. If any step finds nothing, m_activation stays null and
// activate() returns false.
void announced(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t) {
  auto** activation = static_cast<xdg_activation_v1**>(data);
  // Only the first match is bound; a second would overwrite the pointer and leak the first proxy.
  if (!*activation && std::strcmp(interface, xdg_activation_v1_interface.name) == 0)
    *activation = static_cast<xdg_activation_v1*>(wl_registry_bind(registry, name, &xdg_activation_v1_interface, 1));
}

void withdrawn(void*, wl_registry*, uint32_t) {}

const wl_registry_listener kRegistryListener = {announced, withdrawn};

}  // namespace

WaylandActivation::WaylandActivation(SDL_Window* window) {
  SDL_SysWMinfo info;
  // SDL reads the version to know the struct's layout, so it is set before the query.
  SDL_VERSION(&info.version);
  if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_WAYLAND) return;
  m_display = info.info.wl.display;
  m_surface = info.info.wl.surface;
  // Clearing m_display makes onWayland() answer false for a half-filled result.
  if (!m_display || !m_surface) {
    m_display = nullptr;
    return;
  }
  m_queue = wl_display_create_queue(m_display);
  m_wrapper = static_cast<wl_display*>(wl_proxy_create_wrapper(m_display));
  // New proxies inherit their parent's queue, so the registry, and the global bound from it, start
  // on m_queue.
  wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(m_wrapper), m_queue);
  m_registry = wl_display_get_registry(m_wrapper);
  wl_registry_add_listener(m_registry, &kRegistryListener, &m_activation);
  // The globals come in one round trip; the main thread is SDL's only reader, and it is here. The registry
  // goes then: globals announced later would wait on a queue nobody reads.
  wl_display_roundtrip_queue(m_display, m_queue);
  wl_registry_destroy(m_registry);
  m_registry = nullptr;
}

WaylandActivation::~WaylandActivation() {
  // Proxies go before their queue; the display and surface remain SDL's.
  if (m_activation) xdg_activation_v1_destroy(m_activation);
  if (m_registry) wl_registry_destroy(m_registry);
  if (m_wrapper) wl_proxy_wrapper_destroy(m_wrapper);
  if (m_queue) wl_event_queue_destroy(m_queue);
}

bool WaylandActivation::activate(const std::string& token) {
  if (!m_activation || token.empty()) return false;
  xdg_activation_v1_activate(m_activation, token.c_str(), m_surface);
  // Requests are only buffered until flushed.
  wl_display_flush(m_display);
  return true;
}

}  // namespace window
