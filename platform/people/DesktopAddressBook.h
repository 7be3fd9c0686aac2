// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The desktop's own address book (evolution-data-server, the one of GNOME and of Linux phones), read
// through a module of ours (libebook) that is loaded only when it is used. Reading waits on the service:
// call it off the main thread. The cards are held to the limits of a vCard file's (AddressBook.h).
#include <functional>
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

// Follows the desktop's books on the calling thread until `stop` is asked: `each` is given every contact of
// every enabled book, read and sorted, at once and then again after each change to a book (a contact added,
// changed or removed; changes that come together are read once). Returns when stopped (an Error saying
// so), when the service or the module cannot be used (an Error: `each` was never called), or after the one
// reading when the books cannot be watched.
Result<void> followDesktopAddressBook(std::stop_token stop, const std::function<void(PeopleBook)>& each);

// Where the module is: pellimore_desktop_book in Bundle::moduleDirectory().
std::filesystem::path desktopBookModulePath();

}  // namespace kit
