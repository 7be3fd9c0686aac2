#include "host/window/DesktopContacts.h"

#include <cstring>
#include <iostream>

#include "platform/DesktopAddressBook.h"

namespace window {

namespace {

// The service runs, or the bus can start it.
bool serviceOnBus(GDBusConnection* c, const char* name) {
  for (const char* method : {"ListNames", "ListActivatableNames"}) {
    VariantRef reply(g_dbus_connection_call_sync(c, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                                 method, nullptr, G_VARIANT_TYPE("(as)"), G_DBUS_CALL_FLAGS_NONE,
                                                 DesktopBus::kCallTimeoutMs, nullptr, nullptr));
    if (!reply) continue;
    GVariantIter* names = nullptr;
    const gchar* each = nullptr;
    bool found = false;
    g_variant_get(reply.v, "(as)", &names);
    while (!found && g_variant_iter_next(names, "&s", &each)) found = std::strcmp(each, name) == 0;
    g_variant_iter_free(names);
    if (found) return true;
  }
  return false;
}

}  // namespace

DesktopContacts::DesktopContacts(DesktopBus& bus, std::function<void(kit::AddressBookContents)> ready)
    : m_bus(bus), m_ready(std::move(ready)) {
  m_bus.post(Bus::Session, [this](GDBusConnection* c) {
    if (c && serviceOnBus(c, kService)) {
      m_bus.toMain([this] { read(); });
      return;
    }
    std::cerr << "pellimore: no address-book service on the session bus: the contacts come from the vCard file\n";
  });
}

DesktopContacts::~DesktopContacts() {
  m_bus.postAndWait(Bus::Session, [](GDBusConnection*) {});  // the look-up above has run
  if (m_reading.valid()) m_reading.wait();
}

void DesktopContacts::read() {
  m_reading = std::async(std::launch::async, [this] {
    auto book = kit::loadDesktopAddressBook();
    if (!book) {
      std::cerr << "pellimore: " << book.error().message << "; the contacts come from the vCard file\n";
      return;
    }
    m_bus.toMain([this, contents = std::move(*book)]() mutable { m_ready(std::move(contents)); });
  });
}

}  // namespace window
