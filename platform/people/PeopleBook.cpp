// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/people/PeopleBook.h"

#include <cstring>
#include <limits>
#include <map>
#include <stdexcept>

#include "platform/core/Log.h"
#include "platform/people/contacts/ContactsModule.h"

namespace kit {

// Packs contacts into small entries of offsets over one block of text, orders them and groups them
// into sections. add() copies a contact's texts into the block and appends its entry; person() and
// displayName() read them back through the offsets. sort() passes the names to the contacts
// module's collation and rebuilds the entries in the order it reports, after which makeSections()
// notes where each letter begins. The block starts with a single NUL, so offset 0 reads as "" and
// doubles as the mark for a missing text. Sections are valid only when sort() or fromPeople() has
// run after the last add().
PeopleBook::PeopleBook() : m_text(1, '\0') {}

PeopleBook PeopleBook::fromPeople(const std::vector<Person>& people, int skippedCards) {
  PeopleBook book;
  for (const Person& p : people) book.add(p);
  // Sections as the people carry them (set by sorting), "#" where they carry none.
  std::map<std::string, std::uint16_t, std::less<>> letters;
  // add() appends exactly one entry a person to a book that began empty, so index i means the same
  // contact in both lists.
  for (std::size_t i = 0; i < people.size(); ++i) {
    const std::string letter = people[i].section.empty() ? "#" : people[i].section;
    // A new letter gets the next free number, a known one keeps its own: sections "A", "A", "",
    // "B" become 0, 0, 1, 2 with the letters "A", "#", "B".
    auto [it, added] = letters.try_emplace(letter, std::uint16_t(book.m_sectionLetters.size()));
    if (added) book.m_sectionLetters.push_back(letter);
    book.m_entries[i].section = it->second;
  }
  book.makeSections();
  book.skippedCards = skippedCards;
  return book;
}

std::uint32_t PeopleBook::store(std::string_view s) {
  if (s.empty()) return 0;
  // A text cannot hold a NUL here: it would end early, as it does in the module's C strings.
  s = s.substr(0, s.find('\0'));
  // The 1 is for the terminating NUL. The check keeps every offset within 32 bits, so the cast
  // below cannot cut one short.
  if (m_text.size() + s.size() + 1 > std::numeric_limits<std::uint32_t>::max())
    throw std::length_error("an address book of more than 4 GiB of names");
  // In a new book "Ann" is stored at 1 and the block grows to 5 bytes, so the next text starts at
  // 5.
  const auto at = static_cast<std::uint32_t>(m_text.size());
  m_text.insert(m_text.end(), s.begin(), s.end());
  m_text.push_back('\0');
  return at;
}

std::uint32_t PeopleBook::storeLabel(const char* label) {
  if (!label || !*label) return 0;
  // Compares the texts, not the offsets; the cap on m_labels below keeps this linear search short
  // for each contact.
  for (const std::uint32_t at : m_labels)
    if (text(at) == label) return at;
  const std::uint32_t at = store(label);
  // The user's own labels are few; a file of thousands is stored as any other text after the first ones.
  if (m_labels.size() < 64) m_labels.push_back(at);
  return at;
}

void PeopleBook::reserve(std::size_t contacts, std::size_t textBytes) {
  m_entries.reserve(contacts);
  m_text.reserve(textBytes);
}

void PeopleBook::add(const pellimore_contact_card& card) {
  Entry e;
  e.given = store(card.given_name);
  e.family = store(card.family_name);
  e.full = store(card.full_name);
  e.organization = store(card.organization);
  // The contact's numbers are pushed one after the other from here, so this start and phoneCount
  // are enough to find them again.
  e.phones = static_cast<std::uint32_t>(m_phones.size());
  // phoneCount has 16 bits: numbers after the first 65535 are dropped rather than letting the
  // count wrap.
  const std::size_t count = std::min<std::size_t>(card.phone_count, std::numeric_limits<std::uint16_t>::max());
  for (std::size_t i = 0; i < count; ++i) m_phones.push_back(store(card.phones[i]));
  e.phoneCount = static_cast<std::uint16_t>(count);
  e.phoneLabel = storeLabel(card.phone_label);
  addEntry(e);
  if (!m_sections.empty()) m_sections.clear();  // unsorted again
}

void PeopleBook::add(const Person& p) {
  std::vector<const char*> phones;
  // These pointers borrow from p and are needed only until add(card) has copied the texts.
  for (const auto& n : p.phoneNumbers) phones.push_back(n.c_str());
  // A missing name and an empty one are both stored as offset 0, so person() gives a first name of
  // "" back as unset.
  const pellimore_contact_card card{p.firstName ? p.firstName->c_str() : nullptr,
                                    p.lastName ? p.lastName->c_str() : nullptr,
                                    p.fullName.c_str(),
                                    p.organization.c_str(),
                                    phones.data(),
                                    phones.size(),
                                    p.phoneLabel.c_str()};
  add(card);
}

Person PeopleBook::person(std::size_t index) const {
  // at() throws std::out_of_range for an index past the end, unlike firstName() and lastName(),
  // which do not check.
  const Entry& e = m_entries.at(index);
  Person p;
  if (e.given) p.firstName = std::string(text(e.given));
  if (e.family) p.lastName = std::string(text(e.family));
  p.fullName = text(e.full);
  p.organization = text(e.organization);
  for (std::size_t i = 0; i < e.phoneCount; ++i) p.phoneNumbers.emplace_back(text(m_phones[e.phones + i]));
  p.phoneLabel = text(e.phoneLabel);
  // A contact added but not yet sorted may have a section number with no letter behind it; its
  // section then stays empty.
  if (e.section < m_sectionLetters.size()) p.section = m_sectionLetters[e.section];
  return p;
}

std::string PeopleBook::displayName(std::size_t index) const {
  const Entry& e = m_entries.at(index);
  if (e.given && e.family) {  // the names' script decides their order
    Person names;
    names.firstName = std::string(text(e.given));
    names.lastName = std::string(text(e.family));
    return names.displayName();
  }
  // From here the first text present wins: a card with only an organization and a number shows the
  // organization.
  if (e.given) return std::string(text(e.given));
  if (e.family) return std::string(text(e.family));
  if (e.full) return std::string(text(e.full));
  if (e.organization) return std::string(text(e.organization));
  if (e.phoneCount) return std::string(text(m_phones[e.phones]));
  return {};
}

void PeopleBook::everyoneUnder(const std::string& letter) {
  m_sectionLetters = {letter};
  for (Entry& e : m_entries) e.section = 0;
  makeSections();
}

void PeopleBook::makeSections() {
  m_sections.clear();
  for (std::size_t i = 0; i < m_entries.size(); ++i) {
    // Every entry's section must already index m_sectionLetters, so callers set both before coming
    // here.
    const std::string& letter = m_sectionLetters[m_entries[i].section];
    // Only neighbours are merged: letters A, A, B, A give sections starting at 0, 2 and 3, with
    // "A" listed twice.
    if (m_sections.empty() || m_sections.back().letter != letter) m_sections.push_back({letter, i});
  }
}

void PeopleBook::sort(const std::string& locale) {
  // What each person sorts by: the surname, else the given name, else the name shown; then the given name.
  std::vector<std::string> shown(m_entries.size());
  std::vector<pellimore_contact_sort_name> names(m_entries.size());
  for (std::size_t i = 0; i < m_entries.size(); ++i) {
    const Entry& e = m_entries[i];
    // shown has its full size from the start, because growing it could move the strings whose
    // c_str() is kept in names.
    shown[i] = displayName(i);
    // data() serves as a C string because each text in m_text ends in a NUL; m_text must not grow
    // until the collation returns.
    const char* primary = e.family ? text(e.family).data() : e.given ? text(e.given).data() : shown[i].c_str();
    // Given "Ada" with family "Byron" sorts by "Byron", then "Ada"; "Ada" alone sorts by "Ada"
    // with an empty second key.
    names[i] = {primary, e.family && e.given ? text(e.given).data() : "", shown[i].c_str()};
  }
  struct Ordered {
    std::vector<Entry> entries;
    std::map<std::string, std::uint16_t, std::less<>> letters;
    std::vector<std::string> letterList;
    const std::vector<Entry>* from = nullptr;
  } ordered;
  ordered.from = &m_entries;
  ordered.entries.reserve(m_entries.size());
  // Captures nothing, so that it converts to the plain function pointer the module takes; its
  // state travels through context.
  auto sink = [](void* context, std::size_t index, const char* section) {
    auto& o = *static_cast<Ordered*>(context);
    // An index out of range is skipped, which leaves the result short and makes the size check
    // after the collation reject the whole order.
    if (index >= o.from->size()) return;
    Entry e = (*o.from)[index];
    const std::string_view letter = section ? section : "#";
    auto it = o.letters.find(letter);
    if (it == o.letters.end()) {
      it = o.letters.emplace(std::string(letter), std::uint16_t(o.letterList.size())).first;
      o.letterList.emplace_back(letter);
    }
    e.section = it->second;
    o.entries.push_back(e);
  };
  const auto done = collateContacts(locale, names.data(), names.size(), sink, &ordered);
  // m_entries is untouched until this check has passed, so a failed or incomplete sort loses no
  // contact.
  if (!done || ordered.entries.size() != m_entries.size()) {
    NSLog((done ? "cannot sort the address book for the locale " + locale : done.error().message) +
          "; the contacts keep the file's order");
    everyoneUnder("#");
    return;
  }
  // Only entries change place; their offsets into m_text and m_phones stay valid. The letters must
  // be replaced with them, since the section numbers now refer to the new list.
  m_entries = std::move(ordered.entries);
  m_sectionLetters = std::move(ordered.letterList);
  makeSections();
}

std::size_t PeopleBook::bytesUsed() const {
  std::size_t bytes = m_text.capacity() + m_entries.capacity() * sizeof(Entry) +
                      m_phones.capacity() * sizeof(std::uint32_t) + m_labels.capacity() * sizeof(std::uint32_t) +
                      m_sections.capacity() * sizeof(Section) +
                      m_sectionLetters.capacity() * sizeof(std::string) + skippedCardLines.capacity() * sizeof(int);
  // libstdc++ keeps up to 15 characters inside the string object, which sizeof has already
  // counted; only longer ones have memory of their own.
  for (const auto& s : m_sectionLetters) bytes += s.capacity() > 15 ? s.capacity() : 0;
  return bytes;
}

}  // namespace kit
