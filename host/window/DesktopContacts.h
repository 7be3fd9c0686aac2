// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The desktop's own address book (evolution-data-server) for the people picker: when its service is on
// the session bus, it is read on a thread of its own, never in the window's way, and handed to the
// toolkit when ready. Without it the vCard file is the address book, as everywhere else.
#include <functional>
#include <future>
#include <stop_token>

#include "host/window/DesktopBus.h"
#include "platform/people/AddressBook.h"
#include "platform/people/PeopleBook.h"

namespace window {

class DesktopContacts {
 public:
  // `ready` runs on the main thread with the contacts read.
  DesktopContacts(DesktopBus& bus, std::function<void(kit::PeopleBook)> ready);
  ~DesktopContacts();  // stops a read under way, and waits the moment it takes to stop
  DesktopContacts(const DesktopContacts&) = delete;
  DesktopContacts& operator=(const DesktopContacts&) = delete;

  static constexpr const char* kService = "org.gnome.evolution.dataserver.Sources5";

 private:
  void read();

  DesktopBus& m_bus;
  std::function<void(kit::PeopleBook)> m_ready;
  std::stop_source m_stop;       // stops the read at quit
  std::future<void> m_reading;  // main thread
};

}  // namespace window
