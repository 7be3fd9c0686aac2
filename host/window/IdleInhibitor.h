// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Keeps the screen from blanking while a staged call is under way, on desktops whose session manager
// decides it: GNOME's and the phone shell Phosh's (org.gnome.SessionManager, an "idle" inhibitor, as a
// GTK application holds one). SDL already asks the freedesktop screen saver (KDE, Plasma Mobile) and the
// compositor's idle-inhibit protocol; Phosh's compositor offers neither, so without this the phone's
// screen goes dark while the call rings.
#include <cstdint>

#include "host/window/DesktopBus.h"

namespace window {

class IdleInhibitor {
 public:
  explicit IdleInhibitor(DesktopBus& bus) : m_bus(bus) {}
  ~IdleInhibitor();
  IdleInhibitor(const IdleInhibitor&) = delete;
  IdleInhibitor& operator=(const IdleInhibitor&) = delete;

  // Holds the inhibitor while `wanted`; nothing where no such session manager runs.
  void hold(bool wanted);

 private:
  void take(GDBusConnection* session);
  void release(GDBusConnection* session);

  DesktopBus& m_bus;
  bool m_wanted = false;        // main thread
  std::uint32_t m_cookie = 0;   // bus thread; 0: none held
  bool m_unavailable = false;   // bus thread
};

}  // namespace window
