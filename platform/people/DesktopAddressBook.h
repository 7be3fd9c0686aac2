// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The desktop's own address book (evolution-data-server, the one of GNOME and of Linux phones), read
// through a module of ours (libebook) that is loaded only when it is used. Reading waits on the service:
// call it off the main thread.
#include <stop_token>
#include <string>

#include "platform/people/AddressBook.h"
#include "platform/core/Result.h"
#include "platform/people/PeopleBook.h"

namespace kit {

// Every contact of every enabled book, sorted as an address book lists them; an Error when the service or
// the module cannot be used. Each call to the service is bounded (2 s); a stop asked for through `stop`
// cancels the call under way, and the read ends at once with an Error.
Result<PeopleBook> loadDesktopAddressBook(std::stop_token stop = {});

// Where the module is: pellimore_desktop_book in Bundle::moduleDirectory().
std::filesystem::path desktopBookModulePath();

}  // namespace kit
