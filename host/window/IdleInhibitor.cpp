// SPDX-License-Identifier: GPL-3.0-or-later
#include "host/window/IdleInhibitor.h"

#include <iostream>

#include "host/window/AppId.h"
#include "host/window/BusReply.h"
#include "platform/core/Log.h"

namespace window {
namespace {

constexpr const char* kSessionManager = "org.gnome.SessionManager";
constexpr const char* kSessionManagerPath = "/org/gnome/SessionManager";
constexpr std::uint32_t kInhibitIdle = 8;  // the session manager's flag for "the session is not idle"

bool hasOwner(GDBusConnection* session, const char* name) {
  ErrorRef error;
  VariantRef reply(g_dbus_connection_call_sync(session, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                               "NameHasOwner", g_variant_new("(s)", name), nullptr,
                                               G_DBUS_CALL_FLAGS_NONE, DesktopBus::kCallTimeoutMs, nullptr, error.out()));
  return reply && reply::flag(reply.v).value_or(false);
}

}  // namespace

IdleInhibitor::~IdleInhibitor() {
  m_bus.postAndWait(Bus::Session, [this](GDBusConnection* c) { release(c); });
}

void IdleInhibitor::hold(bool wanted) {
  if (wanted == m_wanted) return;
  m_wanted = wanted;
  if (wanted) m_bus.post(Bus::Session, [this](GDBusConnection* c) { take(c); });
  else m_bus.post(Bus::Session, [this](GDBusConnection* c) { release(c); });
}

void IdleInhibitor::take(GDBusConnection* session) {
  if (m_cookie != 0 || m_unavailable) return;
  if (!session || !hasOwner(session, kSessionManager)) {
    // Not a GNOME-like session: the screen saver SDL asks keeps the screen lit where there is one.
    m_unavailable = true;
    if (!session || !hasOwner(session, "org.freedesktop.ScreenSaver"))
      kit::logNoticeQuietly("no session manager or screen saver on the session bus: the screen may go dark "
                            "during a staged call, unless the compositor keeps it lit");
    return;
  }
  ErrorRef error;
  VariantRef reply(g_dbus_connection_call_sync(
      session, kSessionManager, kSessionManagerPath, kSessionManager, "Inhibit",
      g_variant_new("(susu)", kAppId, 0u, "A staged call is due", kInhibitIdle), nullptr,
      G_DBUS_CALL_FLAGS_NONE, DesktopBus::kCallTimeoutMs, nullptr, error.out()));
  if (!reply) {
    m_unavailable = true;
    /* TRANSLATORS: %s is the D-Bus error. */
    kit::logNoticeQuietly(kit::Message("the session manager cannot keep the screen lit (%s): it may go dark during a staged call",
                                       error.message()));
    return;
  }
  const auto cookie = reply::nonZeroUint(reply.v);
  if (!cookie) {
    m_unavailable = true;
    /* TRANSLATORS: %s is the reason. */
    kit::logNoticeQuietly(kit::Message("the session manager gave no inhibitor (%s): the screen may go dark during a staged call",
                                       cookie.error().message));
    return;
  }
  m_cookie = *cookie;
}

void IdleInhibitor::release(GDBusConnection* session) {
  if (m_cookie == 0 || !session) return;
  ErrorRef error;
  VariantRef reply(g_dbus_connection_call_sync(session, kSessionManager, kSessionManagerPath, kSessionManager, "Uninhibit",
                                               g_variant_new("(u)", m_cookie), nullptr, G_DBUS_CALL_FLAGS_NONE,
                                               DesktopBus::kCallTimeoutMs, nullptr, error.out()));
  // The session manager also drops the inhibitor when the app leaves the bus, so a failed call costs
  // nothing beyond this run.
  /* TRANSLATORS: %s is the D-Bus error. */
  if (!reply) kit::logNoticeQuietly(kit::Message("the session manager did not take back the screen inhibitor (%s)", error.message()));
  m_cookie = 0;
}

}  // namespace window
