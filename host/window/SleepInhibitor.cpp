// SPDX-License-Identifier: GPL-3.0-or-later
#include "host/window/SleepInhibitor.h"

#include <gio/gunixfdlist.h>

#include <iostream>

#include "host/window/BusReply.h"
#include "platform/core/Log.h"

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
  if (m_fd.get() >= 0 || m_unavailable) return;
  if (!system) {
    m_unavailable = true;
    kit::logNoticeQuietly("no system bus: the machine may sleep before a staged call comes");
    return;
  }
  GUnixFDList* fds = nullptr;
  ErrorRef error;
  VariantRef reply(g_dbus_connection_call_with_unix_fd_list_sync(
      system, "org.freedesktop.login1", "/org/freedesktop/login1", "org.freedesktop.login1.Manager", "Inhibit",
      g_variant_new("(ssss)", "sleep", "Pellimore", "a staged call is due", "block"), nullptr,
      G_DBUS_CALL_FLAGS_NONE, DesktopBus::kCallTimeoutMs, nullptr, &fds, nullptr, error.out()));
  if (!reply) {
    m_unavailable = true;
    /* TRANSLATORS: logind is the system's session service; %s the D-Bus error. */
    kit::logNoticeQuietly(kit::Message("logind cannot be reached (%s): the machine may sleep before a staged call comes", error.message()));
    return;
  }
  auto fd = reply::handle(reply.v, fds);
  if (fds) g_object_unref(fds);
  if (!fd) {
    // Asked again at the next Start: a peer that answered badly once may not the next time, and the
    // line is said once.
    if (!m_toldBad)
      /* TRANSLATORS: logind is the system's session service; %s the reason. */
      kit::logNoticeQuietly(kit::Message("logind gave no inhibitor (%s): the machine may sleep before a staged call comes",
                                         fd.error().message));
    m_toldBad = true;
    return;
  }
  m_fd = std::move(*fd);
}

void SleepInhibitor::release() { m_fd = reply::OwnedFd(); }

}  // namespace window
