#pragma once
// The desktop's own address book (evolution-data-server) for the people picker: when its service is on
// the session bus, it is read on a thread of its own, never in the window's way, and handed to the
// toolkit when ready. Without it the vCard file is the address book, as everywhere else.
#include <functional>
#include <future>

#include "host/window/DesktopBus.h"
#include "platform/AddressBook.h"

namespace window {

class DesktopContacts {
 public:
  // `ready` runs on the main thread with the contacts read.
  DesktopContacts(DesktopBus& bus, std::function<void(kit::AddressBookContents)> ready);
  ~DesktopContacts();  // waits for a read under way (each call to the service is bounded)
  DesktopContacts(const DesktopContacts&) = delete;
  DesktopContacts& operator=(const DesktopContacts&) = delete;

  static constexpr const char* kService = "org.gnome.evolution.dataserver.Sources5";

 private:
  void read();

  DesktopBus& m_bus;
  std::function<void(kit::AddressBookContents)> m_ready;
  std::future<void> m_reading;  // main thread
};

}  // namespace window
