// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The battery the status bar shows, read from UPower (org.freedesktop.UPower on the system bus, its display
// device: what a desktop's own battery indicator shows) and followed as it changes. Where UPower cannot be
// reached the bar shows mains power (no level), and that is said once on stderr; a machine without a
// battery (UPower's display device of no type, or not present) shows mains power without a word.
#include <functional>
#include <optional>

#include "host/window/DesktopBus.h"
#include "platform/toolkit/StatusBar.h"

namespace window {

class PowerStatus {
 public:
  // `changed` runs on the main thread (at the bus's next drain) with the battery as it now is.
  PowerStatus(DesktopBus& bus, std::function<void(std::optional<kit::Battery>)> changed);
  ~PowerStatus();
  PowerStatus(const PowerStatus&) = delete;
  PowerStatus& operator=(const PowerStatus&) = delete;

  // The battery of UPower's display device's properties (a{sv}: Type, IsPresent, Percentage, State), or
  // none where they describe no battery.
  static std::optional<kit::Battery> batteryOf(GVariant* properties);

 private:
  void start(GDBusConnection* system);
  void read(GDBusConnection* system);

  DesktopBus& m_bus;
  std::function<void(std::optional<kit::Battery>)> m_changed;
  GDBusConnection* m_subscribed = nullptr;  // bus thread
  guint m_subscription = 0;                 // bus thread
  bool m_toldMissing = false;               // bus thread
  bool m_toldBad = false;                   // bus thread
};

}  // namespace window
