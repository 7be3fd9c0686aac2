#pragma once
// The desktop's own address book (evolution-data-server, the one of GNOME and of Linux phones), read
// through a module of ours (libebook) that is loaded only when it is used. Reading waits on the service:
// call it off the main thread.
#include <string>

#include "AddressBook.h"
#include "Result.h"

namespace kit {

// Every contact of every enabled book, sorted as an address book lists them; an Error when the service or
// the module cannot be used.
Result<AddressBookContents> loadDesktopAddressBook();

// Where the module is: pellimore_desktop_book in Bundle::moduleDirectory().
std::filesystem::path desktopBookModulePath();

}  // namespace kit
