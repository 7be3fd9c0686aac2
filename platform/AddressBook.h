#pragma once
// The user's contacts, read from a vCard file that may hold many cards (versions 2.1, 3.0 and 4.0).
// A card that cannot be read is skipped and counted; a missing file is an empty address book.
// The reading is done by a module of ours (libebook-contacts), loaded on first use.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace kit {

// A person record: only the names and the phone numbers are read.
struct Person {
  std::optional<std::string> firstName;  // the structured name's given name
  std::optional<std::string> lastName;   // the structured name's family name
  std::vector<std::string> phoneNumbers;
  std::string fullName;                  // the card's formatted name, for display
  // What the picker lists: "First Last", else whichever exists, else the full name, else the first number.
  [[nodiscard]] std::string displayName() const;
};

struct AddressBookContents {
  std::vector<Person> people;  // sorted as an address book lists them
  int skippedCards = 0;        // cards that could not be read
  std::vector<int> skippedCardLines;  // the line of the file where each of them begins
  std::string error;           // why the file could not be read at all; empty when it could
};

// Reads and sorts the contacts of `file`.
AddressBookContents loadAddressBook(const std::filesystem::path& file);
// The same with the contacts module at `module` rather than at contactsModulePath().
AddressBookContents loadAddressBook(const std::filesystem::path& file, const std::filesystem::path& module);
// Where the contacts module is: pellimore_contacts in Bundle::moduleDirectory().
std::filesystem::path contactsModulePath();

// $XDG_DATA_HOME/pellimore/contacts.vcf, else ~/.local/share/pellimore/contacts.vcf.
std::filesystem::path defaultContactsPath();

}  // namespace kit
