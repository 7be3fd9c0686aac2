// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The reminder reaches a person who is not looking at the window: a desktop notification
// (org.freedesktop.Notifications on the session bus: the reminder's title and text, critical urgency,
// the app's icon) and the window's urgency hint. The notification is withdrawn when the alert is
// answered; activating it raises the window.
#include <functional>
#include <map>
#include <string>

#include "host/window/DesktopBus.h"

namespace window {

class ReminderNotice {
 public:
  // `raise` runs on the main thread when the person activates the notification.
  ReminderNotice(DesktopBus& bus, std::function<void()> raise) : m_bus(bus), m_raise(std::move(raise)) {}
  ~ReminderNotice();
  ReminderNotice(const ReminderNotice&) = delete;
  ReminderNotice& operator=(const ReminderNotice&) = delete;

  // Posts a notification; returns its number for withdraw(). Nothing where no notification daemon can
  // be reached (said once on stderr).
  int post(const std::string& title, const std::string& body);
  void withdraw(int number);

 private:
  void subscribe(GDBusConnection* c);

  DesktopBus& m_bus;
  std::function<void()> m_raise;
  int m_next = 1;                    // main thread
  std::map<int, guint32> m_ids;      // bus thread: our number -> the daemon's id
  GDBusConnection* m_subscribed = nullptr;  // bus thread
  guint m_subscription = 0;                 // bus thread
  bool m_unavailable = false;               // bus thread
  bool m_toldBadSignal = false;             // bus thread
};

}  // namespace window
