// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The desktop's own address book (evolution-data-server) for the people picker: when its service is on
// the session bus, it is read on a thread of its own, never in the window's way, and handed to the
// toolkit when ready; then that thread follows the books, and each change to one (a contact added,
// changed or removed) is read and sorted there and handed over again, so that an open people picker
// shows it. Without the service the vCard file is the address book, as everywhere else.
#include <functional>
#include <future>
#include <stop_token>

#include "host/window/DesktopBus.h"
#include "platform/people/AddressBook.h"
#include "platform/people/PeopleBook.h"

namespace window {

class DesktopContacts {
 public:
  // `ready` runs on the main thread with the contacts read, first and after each change; an empty first
  // book is not handed over (it leaves the vCard file in its place), an empty one after that is.
  DesktopContacts(DesktopBus& bus, std::function<void(kit::PeopleBook)> ready);
  ~DesktopContacts();  // stops a read under way, and waits the moment it takes to stop
  DesktopContacts(const DesktopContacts&) = delete;
  DesktopContacts& operator=(const DesktopContacts&) = delete;

  static constexpr const char* kService = "org.gnome.evolution.dataserver.Sources5";

 private:
  void read();

  DesktopBus& m_bus;
  std::function<void(kit::PeopleBook)> m_ready;
  bool m_handed = false;         // main thread: a book was handed over
  std::stop_source m_stop;       // stops the read at quit
  std::future<void> m_reading;  // main thread
};

}  // namespace window
