// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// An address book as the people picker lists it: sorted, sectioned, and packed so that 200,000 cards
// cost little more than their names and numbers. Every text lives once in one block of NUL-terminated
// strings; a contact is a few offsets into it (about 30 bytes and 4 a number). Once built it never
// changes: the reader makes a new one and the picker takes it whole.
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "platform/people/AddressBook.h"

struct pellimore_contact_card;

namespace kit {

class PeopleBook {
 public:
  // Where a section letter's people begin in the list.
  struct Section {
    std::string letter;
    std::size_t first = 0;
  };

  PeopleBook();
  // The contacts of `people`, in their order (sorted already, or not: an unsorted one lists under "#").
  static PeopleBook fromPeople(const std::vector<Person>& people, int skippedCards = 0);

  [[nodiscard]] std::size_t size() const { return m_entries.size(); }
  [[nodiscard]] bool empty() const { return m_entries.empty(); }
  // The contact at `index`, unpacked.
  [[nodiscard]] Person person(std::size_t index) const;
  Person operator[](std::size_t index) const { return person(index); }
  [[nodiscard]] std::string_view firstName(std::size_t index) const { return text(m_entries[index].given); }
  [[nodiscard]] std::string_view lastName(std::size_t index) const { return text(m_entries[index].family); }
  // As Person::displayName, without unpacking the rest.
  [[nodiscard]] std::string displayName(std::size_t index) const;
  [[nodiscard]] const std::vector<Section>& sections() const { return m_sections; }

  int skippedCards = 0;                // cards that could not be read
  std::vector<int> skippedCardLines;   // the line of the file where each of them begins

  // The bytes it holds beyond its own object (the texts, the contacts, the sections).
  [[nodiscard]] std::size_t bytesUsed() const;
  // Of which the names and numbers themselves.
  [[nodiscard]] std::size_t textBytes() const { return m_text.size(); }

  // Unpacked contacts, one after the other: `for (const Person& p : book)`.
  class Iterator {
   public:
    using iterator_category = std::input_iterator_tag;
    using value_type = Person;
    using difference_type = std::ptrdiff_t;
    Iterator(const PeopleBook* book, std::size_t at) : m_book(book), m_at(at) {}
    Person operator*() const { return m_book->person(m_at); }
    Iterator& operator++() {
      ++m_at;
      return *this;
    }
    bool operator==(const Iterator& other) const { return m_at == other.m_at; }

   private:
    const PeopleBook* m_book;
    std::size_t m_at;
  };
  [[nodiscard]] Iterator begin() const { return {this, 0}; }
  [[nodiscard]] Iterator end() const { return {this, size()}; }

  // Building one: contacts are added as read, then sorted once.
  void add(const pellimore_contact_card& card);
  void add(const Person& person);
  // Orders the contacts as an address book in `locale` lists them and gives them their sections, with
  // the contacts module's collation; when it cannot be used the order stays and every section is "#".
  void sort(const std::string& locale);
  void reserve(std::size_t contacts, std::size_t textBytes);

 private:
  struct Entry {
    std::uint32_t given = 0, family = 0, full = 0, organization = 0;  // offsets into m_text; 0 is ""
    std::uint32_t phones = 0;                                         // the first in m_phones
    std::uint16_t phoneCount = 0;
    std::uint16_t section = 0;  // in m_sectionLetters
    std::uint32_t phoneLabel = 0;  // in m_text, kept once for every contact with that label
  };
  [[nodiscard]] std::string_view text(std::uint32_t offset) const { return std::string_view(m_text.data() + offset); }
  std::uint32_t store(std::string_view s);
  std::uint32_t store(const char* s) { return s && *s ? store(std::string_view(s)) : 0; }
  void addEntry(Entry entry) { m_entries.push_back(entry); }
  // A number's label: a few words shared by most contacts ("mobile", "home"), each stored once.
  std::uint32_t storeLabel(const char* label);
  std::vector<std::uint32_t> m_labels;  // the labels stored, in m_text
  void everyoneUnder(const std::string& letter);
  void makeSections();

  std::vector<char> m_text;             // NUL-terminated strings, one after the other; starts with ""
  std::vector<Entry> m_entries;
  std::vector<std::uint32_t> m_phones;  // offsets into m_text
  std::vector<std::string> m_sectionLetters;
  std::vector<Section> m_sections;
};

}  // namespace kit
