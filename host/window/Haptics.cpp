// SPDX-License-Identifier: GPL-3.0-or-later
#include "host/window/Haptics.h"

#include <iostream>

#include "host/window/AppId.h"
#include "host/window/BusReply.h"
#include "platform/core/Log.h"

namespace window {

Haptics::~Haptics() {
  m_bus.postAndWait(Bus::Session, [](GDBusConnection*) {});  // the vibrations asked for reach the daemon
}

void Haptics::vibrate() {
  m_bus.post(Bus::Session, [this](GDBusConnection* c) {
    if (m_unavailable) return;
    if (!c) {
      m_unavailable = true;
      kit::logNoticeQuietly("no session bus: vibrations shake the window only");
      return;
    }
    GVariantBuilder hints;
    g_variant_builder_init(&hints, G_VARIANT_TYPE("a{sv}"));
    ErrorRef error;
    // The timeout -1 plays each feedback of the event once. The daemon ends them itself, and when we
    // leave the bus.
    VariantRef reply(g_dbus_connection_call_sync(c, "org.sigxcpu.Feedback", "/org/sigxcpu/Feedback",
                                                 "org.sigxcpu.Feedback", "TriggerFeedback",
                                                 g_variant_new("(ssa{sv}i)", kAppId, kEvent, &hints, -1),
                                                 nullptr, G_DBUS_CALL_FLAGS_NONE,
                                                 DesktopBus::kCallTimeoutMs, nullptr, error.out()));
    if (!reply) {
      m_unavailable = true;
      /* TRANSLATORS: feedbackd is the phone's vibration service; %s the D-Bus error. */
      kit::logNoticeQuietly(kit::Message("feedbackd cannot be reached (%s): vibrations shake the window only", error.message()));
      return;
    }
    if (const auto id = reply::anyUint(reply.v); !id) {
      m_unavailable = true;
      /* TRANSLATORS: feedbackd is the phone's vibration service; %s the reason. */
      kit::logNoticeQuietly(kit::Message("feedbackd did not take the vibration (%s): vibrations shake the window only",
                                         id.error().message));
    }
  });
}

}  // namespace window
