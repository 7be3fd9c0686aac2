#pragma once
// The desktop's own address book (evolution-data-server, the one of GNOME and of Linux phones), read
// through a module of ours (libebook) that is loaded only when it is used. Reading waits on the service:
// call it off the main thread.
#include <optional>
#include <string>

#include "AddressBook.h"

namespace kit {

// Every contact of every enabled book, sorted as an address book lists them; nothing (with the reason in
// `why`) when the service or the module cannot be used.
std::optional<AddressBookContents> loadDesktopAddressBook(std::string& why);

// Where the module is: pellimore_desktop_book in Bundle::moduleDirectory().
std::filesystem::path desktopBookModulePath();

}  // namespace kit
