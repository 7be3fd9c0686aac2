// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The user's contacts, read from a vCard file that may hold many cards (versions 2.1, 3.0 and 4.0).
// A card that cannot be read is skipped and counted; a missing file is an empty address book.
// The reading is done by a module of ours (libebook-contacts), loaded on first use.
#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Result.h"

struct pellimore_contact_sort_name;

namespace kit {

class PeopleBook;

// A person record: only the names, the organisation and the phone numbers are read.
struct Person {
  std::optional<std::string> firstName;  // the structured name's given name
  std::optional<std::string> lastName;   // the structured name's family name
  std::vector<std::string> phoneNumbers;
  std::string phoneLabel;                // what its number for a call is ("mobile", "home", the card's own); empty without
  std::string fullName;                  // the card's formatted name, for display
  std::string organization;              // the card's organisation name
  std::string section;                   // the index letter it is listed under ("A", "Ж", "#"); set by sorting
  // The name as a phone shows it: "First Last"; family name first without a space for names written
  // that way (Han, Hangul, Kana: "王小明"); else whichever name exists, else the full name, else the
  // organisation, else the first number; empty when the card gives none of them.
  [[nodiscard]] std::string displayName() const;
};

struct AddressBookContents {
  std::vector<Person> people;  // sorted as an address book lists them
  int skippedCards = 0;        // cards that could not be read
  std::vector<int> skippedCardLines;  // the line of the file where each of them begins
};

// Reads and sorts the contacts of `file`; an Error (logged as a notice too) when the file cannot be read
// at all, holds no card, or the contacts module cannot be used.
Result<AddressBookContents> loadAddressBook(const std::filesystem::path& file);
// The same with the contacts module at `module` rather than at contactsModulePath().
Result<AddressBookContents> loadAddressBook(const std::filesystem::path& file, const std::filesystem::path& module);
// Reads and sorts contacts given one vCard each (as an address-book service hands them over).
Result<AddressBookContents> readVCards(const std::vector<std::string>& cards);
// How a reading on a thread of its own reports and is stopped: `partial` is called now and then with the
// contacts read so far, sorted, and the share of the file read (0 to 1); once `stop` is asked the reading
// ends early with an Error.
struct ReadingProgress {
  std::function<void(PeopleBook partial, float done)> partial;
  std::stop_token stop;
};

// Reads and sorts the contacts of `file` into the packed form the picker lists (see PeopleBook.h); the same
// rules and errors as loadAddressBook. This is what the picker's reader runs off the main thread.
Result<PeopleBook> readPeopleBook(const std::filesystem::path& file, const std::filesystem::path& module,
                                  const ReadingProgress& progress = {});
// The same for contacts given one vCard each (the desktop's address book).
Result<PeopleBook> readPeopleBook(const std::vector<std::string>& cards);

// Cards handed over one at a time (by the desktop's address book), held as they come to the limits of
// what is read of a vCard file: the cards past the limit on their number are counted and left out, and a
// card's values past the limits on their length and number are left out, so that no oversized card is
// kept whole. `source` names where they come from in the one line that tells of it.
class CardBatch {
 public:
  explicit CardBatch(std::string source) : m_source(std::move(source)) {}
  void add(std::string_view vcard);
  [[nodiscard]] const std::vector<std::string>& cards() const { return m_cards; }
  [[nodiscard]] const std::string& source() const { return m_source; }
  [[nodiscard]] std::size_t cardsBeyond() const { return m_beyond; }  // left out past the number of cards
  [[nodiscard]] std::size_t cardsCut() const { return m_cut; }        // some of whose values were left out
  [[nodiscard]] int unreadable() const { return m_unreadable; }       // no whole card in what was given
  [[nodiscard]] bool overLimits() const { return m_beyond > 0 || m_cut > 0; }

 private:
  std::string m_source;
  std::vector<std::string> m_cards;
  std::size_t m_beyond = 0, m_cut = 0;
  int m_unreadable = 0;
};
// The cards of `batch`, read and sorted once; with `tellLimits`, the line about the limits is told here.
Result<PeopleBook> readPeopleBook(const CardBatch& batch, bool tellLimits = true);

// The contacts module's address-book order of `count` names (see ContactsModule.h); an Error when the
// module cannot be used or the locale's collation cannot be built.
Result<void> collateContacts(const std::string& locale, const pellimore_contact_sort_name* names, std::size_t count,
                             void (*sink)(void* context, std::size_t index, const char* section), void* context);

// Where the contacts module is: pellimore_contacts in Bundle::moduleDirectory().
std::filesystem::path contactsModulePath();

// Orders `people` as an address book in `locale` lists them ("de_DE.UTF-8"; ICU collation and alphabetic
// index) and gives each its section. When the contacts module cannot be used, the order stays and every
// section is "#"; the reason goes to the log.
void sortPeople(std::vector<Person>& people, const std::string& locale);
// The user's collation locale: LC_ALL, else LC_COLLATE, else LANG; "C" when none is set.
std::string collationLocale();

}  // namespace kit
