// SPDX-License-Identifier: GPL-3.0-or-later
#include "host/window/PowerStatus.h"

#include <algorithm>
#include <cmath>
#include <iostream>

#include "host/window/BusReply.h"
#include "platform/core/Log.h"

namespace window {

namespace {

// Follows the battery on the system bus and hands each reading to the main thread. The constructor
// posts start to the bus thread, which subscribes to property changes and makes a first read; each
// signal then leads to another full read. read checks the reply's shape, batteryOf turns the
// properties into a battery or none, and the result goes to the callback through toMain. The
// subscription and the flags for notices already given are used on the bus thread only.
constexpr const char* kUPower = "org.freedesktop.UPower";
constexpr const char* kDisplayDevice = "/org/freedesktop/UPower/devices/DisplayDevice";
constexpr const char* kDevice = "org.freedesktop.UPower.Device";
// UPower's device types and states that matter here.
constexpr guint32 kTypeBattery = 2;
constexpr guint32 kStateCharging = 1, kStateFullyCharged = 4, kStatePendingCharge = 5;

}  // namespace

PowerStatus::PowerStatus(DesktopBus& bus, std::function<void(std::optional<kit::Battery>)> changed)
    : m_bus(bus), m_changed(std::move(changed)) {
  m_bus.post(Bus::System, [this](GDBusConnection* c) { start(c); });
}

PowerStatus::~PowerStatus() {
  // The subscription belongs to the bus thread, so it is ended there. Waiting matters because the
  // signal handler holds a bare pointer to this object.
  m_bus.postAndWait(Bus::System, [this](GDBusConnection*) {
    if (m_subscribed) g_dbus_connection_signal_unsubscribe(m_subscribed, m_subscription);
    m_subscribed = nullptr;
  });
}

std::optional<kit::Battery> PowerStatus::batteryOf(GVariant* properties) {
  // The lookups below need a dictionary, so the type is checked first.
  if (!properties || !g_variant_is_of_type(properties, G_VARIANT_TYPE("a{sv}"))) return std::nullopt;
  guint32 type = 0, state = 0;
  gboolean present = FALSE;
  gdouble percentage = 0;
  // A lookup also fails when the value has another type than the one asked for, so a mistyped
  // property counts as a missing one.
  if (!g_variant_lookup(properties, "Type", "u", &type) || type != kTypeBattery) return std::nullopt;
  if (!g_variant_lookup(properties, "IsPresent", "b", &present) || !present) return std::nullopt;
  g_variant_lookup(properties, "Percentage", "d", &percentage);
  // Must come before the clamp, which would let NaN through. A missing Percentage stays at 0 and
  // is shown as an empty battery.
  if (!std::isfinite(percentage)) return std::nullopt;  // no level to show: as without a battery
  g_variant_lookup(properties, "State", "u", &state);
  kit::Battery battery;
  battery.level = static_cast<float>(std::clamp(percentage, 0.0, 100.0));
  // A full battery and one waiting to charge count as charging too. A missing State stays 0 and
  // counts as not charging.
  battery.charging = state == kStateCharging || state == kStateFullyCharged || state == kStatePendingCharge;
  return battery;
}

void PowerStatus::start(GDBusConnection* system) {
  // The callback is not called in this case.
  if (!system) {
    kit::logNoticeQuietly("no system bus: the status bar shows mains power, not the battery");
    return;
  }
  // Any change of the display device's properties is read again whole: a few properties, seldom.
  m_subscribed = system;
  // kDevice is matched against the signal's first argument, the name of the interface whose
  // properties changed, so changes on the object's other interfaces are not delivered.
  m_subscription = g_dbus_connection_signal_subscribe(
      system, kUPower, "org.freedesktop.DBus.Properties", "PropertiesChanged", kDisplayDevice, kDevice,
      G_DBUS_SIGNAL_FLAGS_NONE,
      [](GDBusConnection* c, const gchar*, const gchar*, const gchar*, const gchar*, GVariant*, gpointer data) {
        static_cast<PowerStatus*>(data)->read(c);
      },
      this, nullptr);
  // Reads after subscribing, so that a change between the two steps is not missed.
  read(system);
}

void PowerStatus::read(GDBusConnection* system) {
  ErrorRef error;
  // This call blocks the bus thread until the answer or the timeout.
  VariantRef reply(g_dbus_connection_call_sync(system, kUPower, kDisplayDevice, "org.freedesktop.DBus.Properties", "GetAll",
                                               g_variant_new("(s)", kDevice), nullptr,
                                               G_DBUS_CALL_FLAGS_NONE, DesktopBus::kCallTimeoutMs, nullptr, error.out()));
  if (!reply) {
    // Said once: UPower stays away (a signal that comes later reads again, and may find it).
    if (!m_toldMissing)
      /* TRANSLATORS: UPower is the power service; %s the D-Bus error. */
      kit::logNoticeQuietly(kit::Message("UPower cannot be reached (%s): the status bar shows mains power", error.message()));
    m_toldMissing = true;
    // The lambda holds a copy of the callback and not `this`, so it can still run after this
    // object is gone.
    m_bus.toMain([changed = m_changed] { changed(std::nullopt); });
    return;
  }
  // The shape is checked before child 0 is taken out below, since a reply of another type may have
  // no such child.
  if (const auto shape = reply::shaped(reply.v, "(a{sv})"); !shape) {
    if (!m_toldBad)
      /* TRANSLATORS: UPower is the power service; %s the reason. */
      kit::logNoticeQuietly(kit::Message("UPower gave no battery reading (%s): the status bar shows mains power", shape.error().message));
    m_toldBad = true;
    m_bus.toMain([changed = m_changed] { changed(std::nullopt); });
    return;
  }
  VariantRef properties(g_variant_get_child_value(reply.v, 0));
  const std::optional<kit::Battery> battery = batteryOf(properties.v);
  m_bus.toMain([changed = m_changed, battery] { changed(battery); });
}

}  // namespace window
