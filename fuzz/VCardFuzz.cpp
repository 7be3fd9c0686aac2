// SPDX-License-Identifier: GPL-3.0-or-later
// The address book on an arbitrary contacts file, read through the real contacts module (dlopen'ed from
// lib/pellimore beside this binary, as the app does): cards that cannot be read are skipped and counted,
// and every contact offered has a name to show, in valid UTF-8.
#include <cstdint>

#include "fuzz/FuzzSupport.h"
#include "platform/people/AddressBook.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto file = fuzzing::writeScratch("contacts.vcf", data, size);
  const auto read = kit::loadAddressBook(file);
  const kit::AddressBookContents book = read.value_or(kit::AddressBookContents{});
  const std::string why = read ? std::string() : read.error().message;
  if (why.find("contacts reader") != std::string::npos) fuzzing::broken("the contacts module did not load: " + why);
  fuzzing::expect(book.skippedCards == static_cast<int>(book.skippedCardLines.size()), "each skipped card has its line");
  for (int line : book.skippedCardLines) fuzzing::expect(line >= 1, "a skipped card's line is a line of the file");
  for (const kit::Person& p : book.people) {
    fuzzing::expect(!p.displayName().empty(), "a contact offered has something to show");
    for (const auto* text : {&p.fullName, p.firstName ? &*p.firstName : nullptr, p.lastName ? &*p.lastName : nullptr})
      if (text) fuzzing::expect(fuzzing::isValidUtf8(*text), "names are valid UTF-8");
    for (const auto& number : p.phoneNumbers) fuzzing::expect(fuzzing::isValidUtf8(number), "numbers are valid UTF-8");
  }
  return 0;
}
