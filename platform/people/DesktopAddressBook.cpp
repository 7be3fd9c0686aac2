// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/people/DesktopAddressBook.h"

#include <dlfcn.h>

#include <vector>

#include "platform/core/Bundle.h"
#include "platform/people/contacts/DesktopBookModule.h"

namespace kit {

std::filesystem::path desktopBookModulePath() {
  return Bundle::moduleDirectory() / (std::string("pellimore_desktop_book") + PELLIMORE_MODULE_SUFFIX);
}

Result<PeopleBook> loadDesktopAddressBook(std::stop_token stop) {
  // Kept loaded for the process: libebook and GLib are not made to be unloaded.
  void* handle = dlopen(desktopBookModulePath().c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
  if (!handle) {
    const char* e = dlerror();
    return fail(std::string("cannot load the address-book reader: ") + (e ? e : "unknown error"));
  }
  auto version = reinterpret_cast<pellimore_desktop_book_abi_version_fn>(dlsym(handle, PELLIMORE_DESKTOP_BOOK_ABI_VERSION_SYMBOL));
  auto read = reinterpret_cast<pellimore_desktop_book_read_fn>(dlsym(handle, PELLIMORE_DESKTOP_BOOK_READ_SYMBOL));
  if (!version || !read || version() != PELLIMORE_DESKTOP_BOOK_ABI_VERSION)
    return fail("the address-book reader " + desktopBookModulePath().string() + " is not one this build can use");
  std::vector<std::string> cards;
  char error[512] = "";
  int stopFlag = 0;
  const std::stop_callback onStop(stop, [&stopFlag] { __atomic_store_n(&stopFlag, 1, __ATOMIC_RELEASE); });
  const int books = read(
      [](void* context, const char* vcard, std::size_t length) { static_cast<std::vector<std::string>*>(context)->emplace_back(vcard, length); },
      &cards, &stopFlag, error, sizeof error);
  if (books < 0) return fail(std::string("the desktop address book cannot be reached: ") + error);
  // Cards the contacts module cannot read (it is missing: told already) make an empty book, which leaves
  // the vCard file in its place.
  return readPeopleBook(cards).value_or(PeopleBook{});
}

}  // namespace kit
