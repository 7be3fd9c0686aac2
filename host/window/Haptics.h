// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The phone's vibration motor, through feedbackd (the haptic, LED and sound feedback service of Linux
// phones) on the session bus. feedbackd 0.0.3 offers events and feedback themes only, no haptic pattern
// interface: each vibration is the event "message-sent-instant", which the stock theme maps to one 150 ms
// rumble of the motor and nothing else (no sound, no LED) in its "full" and "quiet" profiles, and to
// nothing in "silent", as the user chose. The shake of the window stays: on a desktop it is what a person
// sees.

#include "host/window/DesktopBus.h"

namespace window {

class Haptics {
 public:
  static constexpr const char* kEvent = "message-sent-instant";

  explicit Haptics(DesktopBus& bus) : m_bus(bus) {}
  ~Haptics();
  Haptics(const Haptics&) = delete;
  Haptics& operator=(const Haptics&) = delete;

  // One short vibration of the motor; nothing where feedbackd cannot be reached (said once on stderr).
  void vibrate();

 private:
  DesktopBus& m_bus;
  bool m_unavailable = false;  // bus thread only
};

}  // namespace window
