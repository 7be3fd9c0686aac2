// SPDX-License-Identifier: GPL-3.0-or-later
#include "host/window/DesktopContacts.h"

#include <iostream>

#include "host/window/BusReply.h"
#include "platform/people/DesktopAddressBook.h"
#include "platform/core/Log.h"

namespace window {

namespace {

// The service runs, or the bus can start it.
bool serviceOnBus(GDBusConnection* c, const char* name) {
  for (const char* method : {"ListNames", "ListActivatableNames"}) {
    VariantRef reply(g_dbus_connection_call_sync(c, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                                 method, nullptr, nullptr, G_DBUS_CALL_FLAGS_NONE,
                                                 DesktopBus::kCallTimeoutMs, nullptr, nullptr));
    if (reply && reply::listsName(reply.v, name).value_or(false)) return true;
  }
  return false;
}

}  // namespace

DesktopContacts::DesktopContacts(DesktopBus& bus, std::function<void(kit::PeopleBook)> ready)
    : m_bus(bus), m_ready(std::move(ready)) {
  m_bus.post(Bus::Session, [this](GDBusConnection* c) {
    if (c && serviceOnBus(c, kService)) {
      m_bus.toMain([this] { read(); });
      return;
    }
    kit::logNoticeQuietly("no address-book service on the session bus: the contacts come from the vCard file");
  });
}

DesktopContacts::~DesktopContacts() {
  m_stop.request_stop();
  m_bus.postAndWait(Bus::Session, [](GDBusConnection*) {});  // the look-up above has run
  if (m_reading.valid()) m_reading.wait();
}

void DesktopContacts::read() {
  m_reading = std::async(std::launch::async, [this, stop = m_stop.get_token()] {
    bool read = false;
    const auto followed = kit::followDesktopAddressBook(stop, [this, &read](kit::PeopleBook book) {
      read = true;
      m_bus.toMain([this, contents = std::move(book)]() mutable {
        if (contents.empty() && !m_handed) return;
        m_handed = true;
        m_ready(std::move(contents));
      });
    });
    if (stop.stop_requested() || followed) return;  // quitting, or read once where the books cannot be watched
    /* TRANSLATORS: %s says what went wrong with the desktop's address book. */
    if (read) kit::logNoticeQuietly(kit::Message("%s; the contacts stay as last read", followed.error().message));
    /* TRANSLATORS: %s says what went wrong with the desktop's address book. */
    else kit::logNoticeQuietly(kit::Message("%s; the contacts come from the vCard file", followed.error().message));
  });
}

}  // namespace window
