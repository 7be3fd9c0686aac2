#include "host/window/SleepInhibitor.h"

#include <gio/gunixfdlist.h>
#include <unistd.h>

#include <iostream>

namespace window {

SleepInhibitor::~SleepInhibitor() {
  m_bus.postAndWait(Bus::System, [this](GDBusConnection*) { release(); });
}

void SleepInhibitor::hold(bool wanted) {
  if (wanted == m_wanted) return;
  m_wanted = wanted;
  if (wanted) {
    m_bus.post(Bus::System, [this](GDBusConnection* c) { take(c); });
  } else {
    m_bus.post(Bus::System, [this](GDBusConnection*) { release(); });
  }
}

void SleepInhibitor::take(GDBusConnection* system) {
  if (m_fd >= 0 || m_unavailable) return;
  if (!system) {
    m_unavailable = true;
    std::cerr << "pellimore: no system bus: the machine may sleep before a staged call comes\n";
    return;
  }
  GUnixFDList* fds = nullptr;
  ErrorRef error;
  VariantRef reply(g_dbus_connection_call_with_unix_fd_list_sync(
      system, "org.freedesktop.login1", "/org/freedesktop/login1", "org.freedesktop.login1.Manager", "Inhibit",
      g_variant_new("(ssss)", "sleep", "Pellimore", "a staged call is due", "block"), G_VARIANT_TYPE("(h)"),
      G_DBUS_CALL_FLAGS_NONE, DesktopBus::kCallTimeoutMs, nullptr, &fds, nullptr, error.out()));
  if (!reply) {
    m_unavailable = true;
    std::cerr << "pellimore: logind cannot be reached (" << error.message()
              << "): the machine may sleep before a staged call comes\n";
    return;
  }
  gint32 index = -1;
  g_variant_get(reply.v, "(h)", &index);
  if (fds) {
    m_fd = g_unix_fd_list_get(fds, index, error.out());
    g_object_unref(fds);
  }
  if (m_fd < 0) std::cerr << "pellimore: logind gave no inhibitor: the machine may sleep before a staged call comes\n";
}

void SleepInhibitor::release() {
  if (m_fd < 0) return;
  ::close(m_fd);
  m_fd = -1;
}

}  // namespace window
