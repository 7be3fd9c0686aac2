// SPDX-License-Identifier: GPL-3.0-or-later
#include "host/window/ReminderNotice.h"

#include <iostream>

#include "host/window/AppId.h"
#include "host/window/BusReply.h"
#include "platform/core/Log.h"

namespace window {

namespace {

// Shows reminders as desktop notifications and raises the window when one is clicked. post returns
// a number of its own at once, while the call to the service runs later on the bus thread; m_ids
// then links that number to the service's id. withdraw uses the link to close the notification,
// and the ActionInvoked handler searches it to tell whether a click concerns this app. The first
// failure to post sets m_unavailable, after which later posts do nothing.
constexpr const char* kNotifications = "org.freedesktop.Notifications";
constexpr const char* kNotificationsPath = "/org/freedesktop/Notifications";
constexpr guchar kCritical = 2;

}  // namespace

ReminderNotice::~ReminderNotice() {
  // The notifications still up go with the app; the subscription goes before this object.
  m_bus.postAndWait(Bus::Session, [this](GDBusConnection* c) {
    // CloseNotification is sent without a callback, so leaving does not wait for the service's
    // answers. Without a connection there is nothing to close, but the map is still cleared.
    for (const auto& [number, id] : m_ids)
      if (c) g_dbus_connection_call(c, kNotifications, kNotificationsPath, kNotifications, "CloseNotification", g_variant_new("(u)", id), nullptr,
                                    G_DBUS_CALL_FLAGS_NONE, DesktopBus::kCallTimeoutMs, nullptr, nullptr, nullptr);
    m_ids.clear();
    // Done on the bus thread and waited for, because the handler holds a bare pointer to this
    // object.
    if (m_subscribed) g_dbus_connection_signal_unsubscribe(m_subscribed, m_subscription);
    m_subscribed = nullptr;
  });
}

void ReminderNotice::subscribe(GDBusConnection* c) {
  // Each post calls this, so the check keeps it to one subscription; a second would raise the
  // window twice for one click.
  if (m_subscribed) return;
  m_subscribed = c;
  m_subscription = g_dbus_connection_signal_subscribe(
      c, kNotifications, kNotifications, "ActionInvoked", kNotificationsPath, nullptr, G_DBUS_SIGNAL_FLAGS_NONE,
      [](GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant* parameters,
         gpointer data) {
        auto* self = static_cast<ReminderNotice*>(data);
        const auto invoked = reply::actionInvoked(parameters);
        if (!invoked) {
          // Said once: a service that sends malformed signals sends many.
          if (!self->m_toldBadSignal)
            /* TRANSLATORS: ActionInvoked is the name of a D-Bus signal; %s the reason. */
            kit::logNoticeQuietly(kit::Message("the notification service sent a malformed ActionInvoked (%s): ignored",
                                               invoked.error().message));
          self->m_toldBadSignal = true;
          return;
        }
        // The signal carries the service's id, which is the map's value and not its key, hence the
        // search. An id that is not in the map, such as another program's notification, is
        // ignored.
        for (const auto& entry : self->m_ids)
          if (entry.second == invoked->id) self->m_bus.toMain(self->m_raise);
      },
      this, nullptr);
}

int ReminderNotice::post(const std::string& title, const std::string& body) {
  // The number is taken before the job is queued, so the caller can withdraw the reminder without
  // knowing the service's id.
  const int number = m_next++;
  // title and body are captured as copies, since the job may run after the caller's strings are
  // gone.
  m_bus.post(Bus::Session, [this, number, title, body](GDBusConnection* c) {
    if (m_unavailable) return;
    if (!c) {
      m_unavailable = true;
      kit::logNoticeQuietly("no session bus: the reminder shows in the window only");
      return;
    }
    // Comes before Notify, so that a click right after the notification appears is not missed.
    subscribe(c);
    GVariantBuilder actions;
    g_variant_builder_init(&actions, G_VARIANT_TYPE("as"));
    // Actions are listed as pairs of key and label: "default" is the key for a click on the
    // notification itself, "Show" the text for it.
    g_variant_builder_add(&actions, "s", "default");
    g_variant_builder_add(&actions, "s", "Show");
    GVariantBuilder hints;
    g_variant_builder_init(&hints, G_VARIANT_TYPE("a{sv}"));
    // The hint's value must be a byte, which is why it is built with g_variant_new_byte and not as
    // an integer.
    g_variant_builder_add(&hints, "{sv}", "urgency", g_variant_new_byte(kCritical));
    g_variant_builder_add(&hints, "{sv}", "desktop-entry", g_variant_new_string(kAppId));
    ErrorRef error;
    // The expiry 0: it stays until the alert is answered (or the person closes it).
    VariantRef reply(g_dbus_connection_call_sync(
        c, kNotifications, kNotificationsPath, kNotifications, "Notify",
        g_variant_new("(susssasa{sv}i)", "Pellimore", 0u, kAppId, title.c_str(), body.c_str(), &actions, &hints, 0),
        nullptr, G_DBUS_CALL_FLAGS_NONE, DesktopBus::kCallTimeoutMs, nullptr, error.out()));
    // A failed call, a timeout included, counts as no service: no later reminder is sent, and the
    // notice is given once.
    if (!reply) {
      m_unavailable = true;
      /* TRANSLATORS: %s is the D-Bus error. */
      kit::logNoticeQuietly(kit::Message("no notification service (%s): the reminder shows in the window only", error.message()));
      return;
    }
    const auto id = reply::nonZeroUint(reply.v);
    if (!id) {
      m_unavailable = true;
      /* TRANSLATORS: %s is the reason. */
      kit::logNoticeQuietly(kit::Message("the notification service gave no notification (%s): the reminder shows in the window only",
                                         id.error().message));
      return;
    }
    // Stored only after a valid id came back, so a number whose post failed has no entry and
    // withdraw does nothing for it.
    m_ids[number] = *id;
  });
  return number;
}

void ReminderNotice::withdraw(int number) {
  m_bus.post(Bus::Session, [this, number](GDBusConnection* c) {
    const auto it = m_ids.find(number);
    if (it == m_ids.end() || !c) return;
    // No answer is awaited: a notification the person closed already is gone either way.
    g_dbus_connection_call(c, kNotifications, kNotificationsPath, kNotifications, "CloseNotification", g_variant_new("(u)", it->second), nullptr,
                           G_DBUS_CALL_FLAGS_NONE, DesktopBus::kCallTimeoutMs, nullptr, nullptr, nullptr);
    // Erased at once, so a second withdraw of the same number finds nothing, and neither does a
    // late click signal.
    m_ids.erase(it);
  });
}

}  // namespace window
