// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Keeps the machine from sleeping while a staged call is under way: a systemd-logind "sleep" inhibitor
// in block mode, taken when the call is started and let go the moment nothing is due, ringing or
// answered any more, and when the app quits. logind hands the inhibitor over as a file descriptor and
// drops it when that is closed, so a killed app never leaves the machine awake.
#include "host/window/BusReply.h"
#include "host/window/DesktopBus.h"

namespace window {

class SleepInhibitor {
 public:
  explicit SleepInhibitor(DesktopBus& bus) : m_bus(bus) {}
  ~SleepInhibitor();
  SleepInhibitor(const SleepInhibitor&) = delete;
  SleepInhibitor& operator=(const SleepInhibitor&) = delete;

  // Holds the inhibitor while `wanted`; nothing where logind cannot be reached (said once on stderr).
  void hold(bool wanted);

 private:
  void take(GDBusConnection* system);
  void release();

  DesktopBus& m_bus;
  bool m_wanted = false;       // main thread
  reply::OwnedFd m_fd;         // bus thread
  bool m_unavailable = false;  // bus thread
  bool m_toldBad = false;      // bus thread
};

}  // namespace window
