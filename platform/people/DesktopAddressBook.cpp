// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/people/DesktopAddressBook.h"

#include <dlfcn.h>

#include <utility>
#include <vector>

#include "platform/core/Bundle.h"
#include "platform/people/contacts/DesktopBookModule.h"

namespace kit {

std::filesystem::path desktopBookModulePath() {
  return Bundle::moduleDirectory() / (std::string("pellimore_desktop_book") + PELLIMORE_MODULE_SUFFIX);
}

namespace {

struct Module {
  pellimore_desktop_book_read_fn read = nullptr;
  pellimore_desktop_book_follow_fn follow = nullptr;
};

Result<Module> openModule() {
  // Kept loaded for the process: libebook and GLib are not made to be unloaded.
  void* handle = dlopen(desktopBookModulePath().c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
  if (!handle) {
    const char* e = dlerror();
    return fail(std::string("cannot load the address-book reader: ") + (e ? e : "unknown error"));
  }
  auto version = reinterpret_cast<pellimore_desktop_book_abi_version_fn>(dlsym(handle, PELLIMORE_DESKTOP_BOOK_ABI_VERSION_SYMBOL));
  Module module{reinterpret_cast<pellimore_desktop_book_read_fn>(dlsym(handle, PELLIMORE_DESKTOP_BOOK_READ_SYMBOL)),
                reinterpret_cast<pellimore_desktop_book_follow_fn>(dlsym(handle, PELLIMORE_DESKTOP_BOOK_FOLLOW_SYMBOL))};
  if (!version || !module.read || !module.follow || version() != PELLIMORE_DESKTOP_BOOK_ABI_VERSION)
    return fail("the address-book reader " + desktopBookModulePath().string() + " is not one this build can use");
  return module;
}

constexpr const char* kSource = "the desktop address book";

void addCard(void* context, const char* vcard, std::size_t length) { static_cast<CardBatch*>(context)->add({vcard, length}); }

}  // namespace

Result<PeopleBook> loadDesktopAddressBook(std::stop_token stop) {
  const auto module = openModule();
  if (!module) return fail(module.error());
  // Held to the vCard file's limits as they come: a card with a value of 50 MB is never kept whole here.
  CardBatch cards(kSource);
  char error[512] = "";
  int stopFlag = 0;
  const std::stop_callback onStop(stop, [&stopFlag] { __atomic_store_n(&stopFlag, 1, __ATOMIC_RELEASE); });
  const int books = module->read(addCard, &cards, &stopFlag, error, sizeof error);
  if (books < 0) return fail(std::string("the desktop address book cannot be reached: ") + error);
  // Cards the contacts module cannot read (it is missing: told already) make an empty book, which leaves
  // the vCard file in its place.
  return readPeopleBook(cards).value_or(PeopleBook{});
}

Result<void> followDesktopAddressBook(std::stop_token stop, const std::function<void(PeopleBook)>& each) {
  const auto module = openModule();
  if (!module) return fail(module.error());
  struct Following {
    const std::function<void(PeopleBook)>& each;
    CardBatch cards{kSource};
    bool told = false;
    bool overLimits = false;  // as last told: the line about the limits is said when that changes
  } following{each};
  char error[512] = "";
  int stopFlag = 0;
  const std::stop_callback onStop(stop, [&stopFlag] { __atomic_store_n(&stopFlag, 1, __ATOMIC_RELEASE); });
  const int books = module->follow(
      [](void* context, const char* vcard, std::size_t length) {
        static_cast<Following*>(context)->cards.add({vcard, length});
      },
      [](void* context, int) {
        // Read and sorted once for each change, here on the reading thread.
        auto& f = *static_cast<Following*>(context);
        CardBatch cards = std::exchange(f.cards, CardBatch(kSource));
        f.told = true;
        const bool tell = cards.overLimits() && !f.overLimits;
        f.overLimits = cards.overLimits();
        f.each(readPeopleBook(cards, tell).value_or(PeopleBook{}));
      },
      &following, &stopFlag, error, sizeof error);
  if (books >= 0) return {};
  if (following.told) return fail(std::string("the desktop address book is no longer followed: ") + error);
  return fail(std::string("the desktop address book cannot be reached: ") + error);
}

}  // namespace kit
