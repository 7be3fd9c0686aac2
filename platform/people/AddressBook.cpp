// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/people/AddressBook.h"

#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>
#include <system_error>

#include "platform/core/Bundle.h"
#include "platform/core/Log.h"
#include "platform/people/contacts/ContactsModule.h"
#include "platform/people/PeopleBook.h"

namespace kit {

namespace {

constexpr std::uintmax_t kMaxContactsFileBytes = 256u << 20;
// What is read of a contacts file before libebook sees it (which walks a list for each number, and
// holds every value whole): the cards after the first kMaxCards, a value longer than kMaxValueBytes, a
// card's numbers after kMaxNumbers and e-mail addresses after kMaxEmails, its properties after
// kMaxProperties are left out. The pictures and sounds a card may carry (PHOTO, LOGO, SOUND, KEY) are
// never read: they are left out as well, without a word.
constexpr std::size_t kMaxCards = 100000;
constexpr std::size_t kMaxValueBytes = 4096;
constexpr int kMaxNumbers = 100;
constexpr int kMaxEmails = 100;
constexpr int kMaxProperties = 1000;

// ---- the module ----------------------------------------------------------------------------------------

struct ContactsReader {
  pellimore_contacts_read_card_fn readCard = nullptr;
  pellimore_contacts_collate_fn collate = nullptr;
};

// Opens the module once a process and keeps it: libebook and GLib are not made to be unloaded.
Result<ContactsReader> openContactsModule(const std::filesystem::path& module) {
  static std::mutex mutex;
  static std::map<std::filesystem::path, ContactsReader> opened;
  std::lock_guard lock(mutex);
  if (auto it = opened.find(module); it != opened.end()) return it->second;
  void* handle = dlopen(module.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
  if (!handle) {
    const char* why = dlerror();
    return fail("cannot load the contacts reader " + module.string() + ": " + (why ? why : "unknown error"));
  }
  auto version = reinterpret_cast<pellimore_contacts_abi_version_fn>(dlsym(handle, PELLIMORE_CONTACTS_ABI_VERSION_SYMBOL));
  auto readCard = reinterpret_cast<pellimore_contacts_read_card_fn>(dlsym(handle, PELLIMORE_CONTACTS_READ_CARD_SYMBOL));
  auto collate = reinterpret_cast<pellimore_contacts_collate_fn>(dlsym(handle, PELLIMORE_CONTACTS_COLLATE_SYMBOL));
  if (!version || !readCard || !collate || version() != PELLIMORE_CONTACTS_ABI_VERSION) {
    dlclose(handle);
    return fail("the contacts reader " + module.string() + " is not one this build can use");
  }
  return opened[module] = ContactsReader{readCard, collate};
}

// ---- splitting a file into cards -----------------------------------------------------------------------

struct Card {
  std::string text;  // BEGIN:VCARD to END:VCARD, lines joined with CRLF
  int line = 0;      // where BEGIN:VCARD stands in the file
};

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

bool containsIgnoringCase(std::string_view text, std::string_view word) {
  if (word.size() > text.size()) return false;
  for (std::size_t i = 0; i + word.size() <= text.size(); ++i)
    if (equalsIgnoringCase(text.substr(i, word.size()), word)) return true;
  return false;
}

std::string_view trimRight(std::string_view s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

// A 2.1 property such as "FN;ENCODING=QUOTED-PRINTABLE:J=FCrgen M=" goes on after a line ending in "=".
bool isQuotedPrintable(std::string_view line) {
  return containsIgnoringCase(line.substr(0, line.find(':')), "QUOTED-PRINTABLE");
}

struct SplitResult {
  std::vector<Card> cards;
  std::vector<int> unterminated;  // lines of cards that never end
  bool anyText = false;           // something other than blank lines
  std::size_t cardsBeyond = 0;    // cards after the first kMaxCards, left out
  std::size_t cardsCut = 0;       // cards some of whose values were left out (past a limit)
};

// A property's name without its group ("item1.TEL;TYPE=CELL:..." is TEL).
std::string_view propertyName(std::string_view line) {
  std::string_view name = line.substr(0, std::min(line.find(':'), line.find(';')));
  if (const auto dot = name.rfind('.'); dot != std::string_view::npos) name.remove_prefix(dot + 1);
  return name;
}

// What one card has taken so far, against the limits.
struct CardBudget {
  int numbers = 0, emails = 0, properties = 0;
  bool cut = false;       // a value was left out past a limit (told)
  bool dropping = false;  // the property under way is being left out, with its continuation lines
};

// Whether a card's property starting with `line` is left out, and whether that is to be told.
bool leftOut(std::string_view line, CardBudget& budget) {
  const std::string_view name = propertyName(line);
  for (const char* media : {"PHOTO", "LOGO", "SOUND", "KEY"})
    if (equalsIgnoringCase(name, media)) return true;
  bool over = line.size() > kMaxValueBytes || ++budget.properties > kMaxProperties;
  if (equalsIgnoringCase(name, "TEL")) over = over || ++budget.numbers > kMaxNumbers;
  if (equalsIgnoringCase(name, "EMAIL")) over = over || ++budget.emails > kMaxEmails;
  if (over) budget.cut = true;
  return over;
}

// A 2.1 card may carry another card as the value of AGENT, on the lines that follow "AGENT:".
bool opensAgentCard(std::string_view line) {
  const auto colon = line.find(':');
  if (colon == std::string_view::npos || !trimRight(line.substr(colon + 1)).empty()) return false;
  std::string_view name = line.substr(0, std::min(colon, line.find(';')));
  if (const auto dot = name.rfind('.'); dot != std::string_view::npos) name.remove_prefix(dot + 1);  // "item1.AGENT"
  return equalsIgnoringCase(name, "AGENT");
}

// Cards are found by their BEGIN:VCARD and END:VCARD lines, in any letter case and with LF or CRLF.
// A line that starts with a blank continues the one before (folding) and is never taken for a card's
// edge, nor is a line that follows a quoted-printable soft line break; the soft breaks are joined here,
// as libebook keeps them in the value. A BEGIN:VCARD inside a card starts a new card (the one before
// lacks its END:VCARD), unless it follows "AGENT:".
SplitResult splitCards(std::string_view file) {
  SplitResult result;
  int depth = 0;  // 1 inside a card, 2 and more inside the card of an AGENT
  bool softBreak = false;
  bool afterAgent = false;
  std::size_t lastLineStart = 0;
  Card card;
  CardBudget budget;
  int lineNo = 0;
  std::size_t at = 0;
  while (at < file.size()) {
    // Lines end with LF, CRLF or a lone CR (old Mac exports), as scripts' lines do.
    const std::size_t end = std::min(file.find_first_of("\r\n", at), file.size());
    std::string_view line = file.substr(at, end - at);
    at = end + (end + 1 < file.size() && file[end] == '\r' && file[end + 1] == '\n' ? 2 : 1);
    ++lineNo;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    const std::string_view bare = trimRight(line);
    if (!bare.empty()) result.anyText = true;
    const bool begins = equalsIgnoringCase(bare, "BEGIN:VCARD");
    const bool ends = equalsIgnoringCase(bare, "END:VCARD");

    // A property that grows past the limit on its continuation lines is taken out whole.
    const auto continues = [&](std::size_t more) {
      if (budget.dropping) return false;
      if (card.text.size() - lastLineStart + more <= kMaxValueBytes) return true;
      card.text.resize(lastLineStart);
      budget.dropping = budget.cut = true;
      return false;
    };
    if (depth > 0 && softBreak && !begins && !ends) {
      if (depth == 1 && continues(line.size())) {
        card.text.pop_back();  // the "=" of the soft break
        card.text.append(line);
      }
      softBreak = !line.empty() && line.back() == '=';
      continue;
    }
    if (depth > 0 && !line.empty() && (line.front() == ' ' || line.front() == '\t')) {
      if (depth == 1 && continues(line.size() + 2)) card.text.append("\r\n").append(line);
      continue;
    }
    if (begins) {
      if (depth > 0 && !afterAgent) {
        result.unterminated.push_back(card.line);
        depth = 0;
      }
      if (depth == 0) {
        card = Card{{}, lineNo};
        budget = {};
      }
      else if (depth == 1)
        card.text.resize(lastLineStart);  // libebook would stop at the agent's END:VCARD: leave the agent out
      ++depth;
    }
    if (depth == 0) continue;  // text between cards
    softBreak = isQuotedPrintable(line) && !line.empty() && line.back() == '=';
    afterAgent = opensAgentCard(line);
    if (depth > 1) {
      if (ends) --depth;
      continue;
    }
    budget.dropping = !begins && !ends && !afterAgent && leftOut(line, budget);
    if (budget.dropping) continue;
    lastLineStart = card.text.size();
    if (!card.text.empty()) card.text.append("\r\n");
    card.text.append(line);
    if (ends) {
      depth = 0;
      card.text.append("\r\n");
      if (result.cards.size() < kMaxCards) {
        if (budget.cut) ++result.cardsCut;
        result.cards.push_back(std::move(card));
      } else {
        ++result.cardsBeyond;
      }
      card = {};
    }
  }
  if (depth > 0) result.unterminated.push_back(card.line);
  return result;
}

// ---- sorting as an address book lists people ----------------------------------------------------------

void sortWith(const ContactsReader& reader, std::vector<Person>& people, const std::string& locale) {
  // What each person sorts by: the surname, else the given name, else the name shown; then the given name.
  std::vector<std::string> shown;
  shown.reserve(people.size());
  for (const Person& p : people) shown.push_back(p.displayName());
  std::vector<pellimore_contact_sort_name> names;
  names.reserve(people.size());
  for (std::size_t i = 0; i < people.size(); ++i) {
    const Person& p = people[i];
    const std::string& primary = p.lastName ? *p.lastName : p.firstName ? *p.firstName : shown[i];
    const char* secondary = p.lastName && p.firstName ? p.firstName->c_str() : "";
    names.push_back({primary.c_str(), secondary, shown[i].c_str()});
  }
  struct Ordered {
    std::vector<std::pair<std::size_t, std::string>> entries;
  } ordered;
  auto sink = [](void* context, std::size_t index, const char* section) {
    static_cast<Ordered*>(context)->entries.emplace_back(index, section ? section : "#");
  };
  if (!reader.collate(locale.c_str(), names.data(), names.size(), sink, &ordered) ||
      ordered.entries.size() != people.size()) {
    NSLog("cannot sort the address book for the locale " + locale + "; the contacts keep the file's order");
    for (Person& p : people) p.section = "#";
    return;
  }
  std::vector<Person> sorted;
  sorted.reserve(people.size());
  for (auto& [index, section] : ordered.entries) {
    sorted.push_back(std::move(people[index]));
    sorted.back().section = std::move(section);
  }
  people = std::move(sorted);
}

// ---- reading ------------------------------------------------------------------------------------------

void addToBook(void* context, const pellimore_contact_card* card) { static_cast<PeopleBook*>(context)->add(*card); }

void addCard(void* context, const pellimore_contact_card* card) {
  auto& people = *static_cast<std::vector<Person>*>(context);
  Person p;
  if (card->given_name) p.firstName = card->given_name;
  if (card->family_name) p.lastName = card->family_name;
  if (card->full_name) p.fullName = card->full_name;
  if (card->organization) p.organization = card->organization;
  for (std::size_t i = 0; i < card->phone_count; ++i) p.phoneNumbers.emplace_back(card->phones[i]);
  if (card->phone_label) p.phoneLabel = card->phone_label;
  people.push_back(std::move(p));
}

// A missing file reads as empty: no contacts yet.
Result<std::string> readContactsFile(const std::filesystem::path& file) {
  const auto refused = [&](const std::string& why) { return fail("cannot read the contacts file " + file.string() + ": " + why); };
  std::error_code ec;
  const auto status = std::filesystem::status(file, ec);
  if (status.type() == std::filesystem::file_type::not_found) return std::string();
  if (ec || !std::filesystem::is_regular_file(status)) return refused(ec ? ec.message() : "not a regular file");
  const auto size = std::filesystem::file_size(file, ec);
  if (!ec && size > kMaxContactsFileBytes) return refused("it is too large (" + std::to_string(size) + " bytes)");
  std::ifstream in(file, std::ios::binary);
  std::string text;
  if (in) text.assign(std::istreambuf_iterator<char>(in), {});
  if (!in && !in.eof()) return refused(std::strerror(errno));
  if (text.starts_with("\xEF\xBB\xBF")) text.erase(0, 3);
  if (text.starts_with(std::string_view("\xFF\xFE\0\0", 4)) || text.starts_with(std::string_view("\0\0\xFE\xFF", 4)))
    return refused("it is in UTF-32; save it as UTF-8");
  if (text.starts_with("\xFF\xFE") || text.starts_with("\xFE\xFF")) return refused("it is in UTF-16; save it as UTF-8");
  return text;
}

// The first character of `text`, decoded from UTF-8; 0 when it is not valid UTF-8.
char32_t firstCharacter(std::string_view text) {
  if (text.empty()) return 0;
  const auto lead = static_cast<unsigned char>(text[0]);
  const int length = lead < 0x80 ? 1 : (lead & 0xE0) == 0xC0 ? 2 : (lead & 0xF0) == 0xE0 ? 3 : (lead & 0xF8) == 0xF0 ? 4 : 0;
  if (length == 0 || text.size() < std::size_t(length)) return 0;
  char32_t c = length == 1 ? lead : lead & (0x7F >> length);
  for (int i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(text[std::size_t(i)]);
    if ((next & 0xC0) != 0x80) return 0;
    c = (c << 6) | (next & 0x3F);
  }
  return c;
}

// Han, Hangul and Kana names are written family name first, with no space between the names.
bool writtenFamilyNameFirst(std::string_view name) {
  struct Range {
    char32_t first, last;
  };
  static constexpr Range kScripts[] = {
      {0x1100, 0x11FF},   {0x2E80, 0x2FDF},   {0x3005, 0x3007},   {0x3040, 0x30FF}, {0x3130, 0x318F},
      {0x31F0, 0x31FF},   {0x3400, 0x4DBF},   {0x4E00, 0x9FFF},   {0xA960, 0xA97F}, {0xAC00, 0xD7FF},
      {0xF900, 0xFAFF},   {0xFF66, 0xFF9F},   {0xFFA0, 0xFFDC},   {0x20000, 0x3FFFF},
  };
  const char32_t c = firstCharacter(name);
  return std::ranges::any_of(kScripts, [c](const Range& r) { return c >= r.first && c <= r.last; });
}

// One line when a file (or the desktop's book: `source` names it) went past the limits of what is read of it.
void tellLimits(const Message& source, std::size_t cardsBeyond, std::size_t cardsCut) {
  if (cardsBeyond == 0 && cardsCut == 0) return;
  /* TRANSLATORS: %1$s is the most cards that are read, %2$s how many more the file holds. */
  const Message beyond = Message("the cards after the first %s (%s) are left out", kMaxCards, cardsBeyond);
  /* TRANSLATORS: %1$s is a number of cards; then the longest value in bytes, the most phone numbers and the most e-mail addresses a card keeps. */
  const Message cut = cardsCut == 1 ? Message("in 1 card, values longer than %s bytes, numbers after the %sth and e-mail addresses after the %sth are left out",
                                              kMaxValueBytes, kMaxNumbers, kMaxEmails)
                                    /* TRANSLATORS: %1$s is a number of cards (2 or more); then the longest value in bytes, the most phone numbers and the most e-mail addresses a card keeps. */
                                    : Message("in %s cards, values longer than %s bytes, numbers after the %sth and e-mail addresses after the %sth are left out",
                                              cardsCut, kMaxValueBytes, kMaxNumbers, kMaxEmails);
  const Message what = cardsBeyond == 0 ? cut : cardsCut == 0 ? beyond : Message("%s; %s", beyond, cut);
  /* TRANSLATORS: %1$s names the contacts' source ("the contacts file NAME"), %2$s what is left out of it. */
  logNotice(Message("%s is larger than what is read of it: %s", source, what));
}

void tellLimits(const std::filesystem::path& file, const SplitResult& split) {
  /* TRANSLATORS: %s is a file name; this begins a sentence. */
  tellLimits(Message("the contacts file %s", file.string()), split.cardsBeyond, split.cardsCut);
}

// The failure, told to the user once, on its way back.
Unexpected told(Error error) {
  logNotice(error.words());
  return fail(std::move(error));
}

}  // namespace

std::string Person::displayName() const {
  const bool hasFirst = firstName && !firstName->empty(), hasLast = lastName && !lastName->empty();
  if (hasFirst && hasLast)
    return writtenFamilyNameFirst(*lastName) && writtenFamilyNameFirst(*firstName) ? *lastName + *firstName
                                                                                   : *firstName + " " + *lastName;
  if (hasFirst) return *firstName;
  if (hasLast) return *lastName;
  if (!fullName.empty()) return fullName;
  if (!organization.empty()) return organization;
  if (!phoneNumbers.empty()) return phoneNumbers.front();
  return {};
}

void sortPeople(std::vector<Person>& people, const std::string& locale) {
  const auto reader = openContactsModule(contactsModulePath());
  if (!reader) {
    NSLog(reader.error().message + "; the contacts keep their order");
    for (Person& p : people) p.section = "#";
    return;
  }
  sortWith(*reader, people, locale);
}

std::string collationLocale() {
  for (const char* name : {"LC_ALL", "LC_COLLATE", "LANG"})
    if (const char* value = std::getenv(name); value && *value) return value;
  return "C";
}

std::filesystem::path contactsModulePath() {
  return Bundle::moduleDirectory() / (std::string("pellimore_contacts") + PELLIMORE_MODULE_SUFFIX);
}

Result<AddressBookContents> loadAddressBook(const std::filesystem::path& file) {
  return loadAddressBook(file, contactsModulePath());
}

Result<AddressBookContents> loadAddressBook(const std::filesystem::path& file, const std::filesystem::path& module) {
  auto text = readContactsFile(file);
  if (!text) return told(std::move(text).error());
  AddressBookContents book;
  const SplitResult split = splitCards(*text);
  tellLimits(file, split);
  if (split.cards.empty() && split.unterminated.empty()) {
    if (split.anyText) return told(Error{"the contacts file " + file.string() + " holds no vCard (no BEGIN:VCARD line)"});
    return book;
  }
  auto reader = openContactsModule(module);
  if (!reader) return told(std::move(reader).error());
  for (const Card& card : split.cards) {
    if (!reader->readCard(card.text.data(), card.text.size(), addCard, &book.people)) {
      ++book.skippedCards;
      book.skippedCardLines.push_back(card.line);
    }
  }
  for (int line : split.unterminated) {
    ++book.skippedCards;
    book.skippedCardLines.push_back(line);
  }
  std::ranges::sort(book.skippedCardLines);
  sortWith(*reader, book.people, collationLocale());
  return book;
}

Result<void> collateContacts(const std::string& locale, const pellimore_contact_sort_name* names, std::size_t count,
                             void (*sink)(void* context, std::size_t index, const char* section), void* context) {
  const auto reader = openContactsModule(contactsModulePath());
  if (!reader) return fail(reader.error());
  if (!reader->collate(locale.c_str(), names, count, sink, context))
    return fail("cannot sort the address book for the locale " + locale);
  return {};
}

Result<PeopleBook> readPeopleBook(const std::filesystem::path& file, const std::filesystem::path& module,
                                  const ReadingProgress& progress) {
  auto text = readContactsFile(file);
  if (!text) return told(std::move(text).error());
  PeopleBook book;
  SplitResult split = splitCards(*text);
  tellLimits(file, split);
  text->clear();
  text->shrink_to_fit();  // the cards hold what is needed of it
  if (split.cards.empty() && split.unterminated.empty()) {
    if (split.anyText) return told(Error{"the contacts file " + file.string() + " holds no vCard (no BEGIN:VCARD line)"});
    return book;
  }
  auto reader = openContactsModule(module);
  if (!reader) return told(std::move(reader).error());
  // A name and a number or two of a card take about a tenth of its text.
  std::size_t cardBytes = 0;
  for (const Card& card : split.cards) cardBytes += card.text.size();
  book.reserve(split.cards.size(), cardBytes / 8);
  const std::string locale = collationLocale();
  // What is read so far is shown at 2,000 cards, then at each fourfold: the sorting on the way costs a
  // third of the last one's.
  std::size_t nextShown = 2000;
  for (std::size_t i = 0; i < split.cards.size(); ++i) {
    if (progress.stop.stop_requested()) return fail("the reading of " + file.string() + " was stopped");
    Card& card = split.cards[i];
    if (!reader->readCard(card.text.data(), card.text.size(), addToBook, &book)) {
      ++book.skippedCards;
      book.skippedCardLines.push_back(card.line);
    }
    std::string().swap(card.text);  // read: its text is let go as the reading goes on
    if (progress.partial && i + 1 == nextShown && i + 1 < split.cards.size()) {
      book.sort(locale);
      progress.partial(book, float(i + 1) / float(split.cards.size()));
      nextShown *= 4;
    }
  }
  for (int line : split.unterminated) {
    ++book.skippedCards;
    book.skippedCardLines.push_back(line);
  }
  std::ranges::sort(book.skippedCardLines);
  book.sort(locale);
  return book;
}

void CardBatch::add(std::string_view vcard) {
  // The card goes through the file's splitting, with its budget: an AGENT's card is left out as there,
  // and text around the card is not read.
  SplitResult split = splitCards(vcard);
  m_unreadable += int(split.unterminated.size());
  if (split.cards.empty() && split.unterminated.empty()) ++m_unreadable;
  m_cut += split.cardsCut;
  for (Card& card : split.cards) {
    if (m_cards.size() >= kMaxCards) {
      ++m_beyond;
      continue;
    }
    m_cards.push_back(std::move(card.text));
  }
}

Result<PeopleBook> readPeopleBook(const CardBatch& batch, bool tell) {
  if (tell) tellLimits(Message::verbatim(batch.source()), batch.cardsBeyond(), batch.cardsCut());
  auto reader = openContactsModule(contactsModulePath());
  if (!reader) return told(std::move(reader).error());
  PeopleBook book;
  book.skippedCards = batch.unreadable();
  for (const std::string& card : batch.cards())
    if (!reader->readCard(card.data(), card.size(), addToBook, &book)) ++book.skippedCards;
  book.sort(collationLocale());
  return book;
}

Result<PeopleBook> readPeopleBook(const std::vector<std::string>& cards) {
  CardBatch batch("the desktop address book");
  for (const std::string& card : cards) batch.add(card);
  return readPeopleBook(batch);
}

Result<AddressBookContents> readVCards(const std::vector<std::string>& cards) {
  CardBatch batch("the desktop address book");
  for (const std::string& card : cards) batch.add(card);
  tellLimits(Message::verbatim(batch.source()), batch.cardsBeyond(), batch.cardsCut());
  auto reader = openContactsModule(contactsModulePath());
  if (!reader) return told(std::move(reader).error());
  AddressBookContents book;
  book.skippedCards = batch.unreadable();
  for (const std::string& card : batch.cards())
    if (!reader->readCard(card.data(), card.size(), addCard, &book.people)) ++book.skippedCards;
  sortWith(*reader, book.people, collationLocale());
  return book;
}

}  // namespace kit
