#include "AddressBook.h"

#include <dlfcn.h>
#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>
#include <system_error>

#include "Bundle.h"
#include "Log.h"
#include "contacts/ContactsModule.h"

namespace kit {

namespace {

constexpr std::uintmax_t kMaxContactsFileBytes = 256u << 20;

// ---- the module ----------------------------------------------------------------------------------------

struct ContactsReader {
  pellimore_contacts_read_card_fn readCard = nullptr;
};

// Opens the module once a process and keeps it: libebook and GLib are not made to be unloaded.
std::optional<ContactsReader> openContactsModule(const std::filesystem::path& module, std::string* error) {
  static std::mutex mutex;
  static std::map<std::filesystem::path, ContactsReader> opened;
  std::lock_guard lock(mutex);
  if (auto it = opened.find(module); it != opened.end()) return it->second;
  void* handle = dlopen(module.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
  if (!handle) {
    const char* why = dlerror();
    *error = "cannot load the contacts reader " + module.string() + ": " + (why ? why : "unknown error");
    return std::nullopt;
  }
  auto version = reinterpret_cast<pellimore_contacts_abi_version_fn>(dlsym(handle, PELLIMORE_CONTACTS_ABI_VERSION_SYMBOL));
  auto readCard = reinterpret_cast<pellimore_contacts_read_card_fn>(dlsym(handle, PELLIMORE_CONTACTS_READ_CARD_SYMBOL));
  if (!version || !readCard || version() != PELLIMORE_CONTACTS_ABI_VERSION) {
    dlclose(handle);
    *error = "the contacts reader " + module.string() + " is not one this build can use";
    return std::nullopt;
  }
  return opened[module] = ContactsReader{readCard};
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
};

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
  int lineNo = 0;
  std::size_t at = 0;
  while (at < file.size()) {
    const std::size_t end = std::min(file.find('\n', at), file.size());
    std::string_view line = file.substr(at, end - at);
    at = end + 1;
    ++lineNo;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    const std::string_view bare = trimRight(line);
    if (!bare.empty()) result.anyText = true;
    const bool begins = equalsIgnoringCase(bare, "BEGIN:VCARD");
    const bool ends = equalsIgnoringCase(bare, "END:VCARD");

    if (depth > 0 && softBreak && !begins && !ends) {
      if (depth == 1) {
        card.text.pop_back();  // the "=" of the soft break
        card.text.append(line);
      }
      softBreak = !line.empty() && line.back() == '=';
      continue;
    }
    if (depth > 0 && !line.empty() && (line.front() == ' ' || line.front() == '\t')) {
      if (depth == 1) card.text.append("\r\n").append(line);
      continue;
    }
    if (begins) {
      if (depth > 0 && !afterAgent) {
        result.unterminated.push_back(card.line);
        depth = 0;
      }
      if (depth == 0)
        card = Card{{}, lineNo};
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
    lastLineStart = card.text.size();
    if (!card.text.empty()) card.text.append("\r\n");
    card.text.append(line);
    if (ends) {
      depth = 0;
      card.text.append("\r\n");
      result.cards.push_back(std::move(card));
      card = {};
    }
  }
  if (depth > 0) result.unterminated.push_back(card.line);
  return result;
}

// ---- sorting as an address book lists people ----------------------------------------------------------

// Latin letters with marks fold to their base letters, so that "Émile" sorts with the E's.
struct Fold {
  char32_t first, last;
  const char* base;
};
constexpr Fold kFolds[] = {
    {0xC0, 0xC5, "a"}, {0xC6, 0xC6, "ae"}, {0xC7, 0xC7, "c"}, {0xC8, 0xCB, "e"}, {0xCC, 0xCF, "i"}, {0xD0, 0xD0, "d"},
    {0xD1, 0xD1, "n"}, {0xD2, 0xD6, "o"}, {0xD8, 0xD8, "o"}, {0xD9, 0xDC, "u"}, {0xDD, 0xDD, "y"}, {0xDE, 0xDE, "th"},
    {0xDF, 0xDF, "ss"}, {0xE0, 0xE5, "a"}, {0xE6, 0xE6, "ae"}, {0xE7, 0xE7, "c"}, {0xE8, 0xEB, "e"}, {0xEC, 0xEF, "i"},
    {0xF0, 0xF0, "d"}, {0xF1, 0xF1, "n"}, {0xF2, 0xF6, "o"}, {0xF8, 0xF8, "o"}, {0xF9, 0xFC, "u"}, {0xFD, 0xFD, "y"},
    {0xFE, 0xFE, "th"}, {0xFF, 0xFF, "y"}, {0x100, 0x105, "a"}, {0x106, 0x10D, "c"}, {0x10E, 0x111, "d"},
    {0x112, 0x11B, "e"}, {0x11C, 0x123, "g"}, {0x124, 0x127, "h"}, {0x128, 0x131, "i"}, {0x132, 0x133, "ij"},
    {0x134, 0x135, "j"}, {0x136, 0x138, "k"}, {0x139, 0x142, "l"}, {0x143, 0x14B, "n"}, {0x14C, 0x151, "o"},
    {0x152, 0x153, "oe"}, {0x154, 0x159, "r"}, {0x15A, 0x161, "s"}, {0x162, 0x167, "t"}, {0x168, 0x173, "u"},
    {0x174, 0x175, "w"}, {0x176, 0x178, "y"}, {0x179, 0x17E, "z"}, {0x17F, 0x17F, "s"},
};

// The sort key of a text: lower case, marks folded away; other characters keep their UTF-8 bytes,
// which sort after the Latin letters.
std::string foldForSorting(std::string_view text) {
  std::string key;
  for (std::size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) {
      key += char(std::tolower(c));
      ++i;
      continue;
    }
    // Two-byte sequences cover U+0080 to U+07FF, where all the folds are.
    if ((c & 0xE0) == 0xC0 && i + 1 < text.size() && (static_cast<unsigned char>(text[i + 1]) & 0xC0) == 0x80) {
      const char32_t cp = char32_t((c & 0x1F) << 6) | (static_cast<unsigned char>(text[i + 1]) & 0x3F);
      const auto fold = std::ranges::find_if(kFolds, [cp](const Fold& f) { return cp >= f.first && cp <= f.last; });
      if (fold != std::end(kFolds)) {
        key += fold->base;
        i += 2;
        continue;
      }
    }
    key += text[i++];
  }
  return key;
}

struct SortKey {
  int group;  // 0: a name that starts with a letter; 1: numbers and signs, listed last
  std::string primary, secondary, tertiary;
  auto operator<=>(const SortKey&) const = default;
};

SortKey sortKeyOf(const Person& p) {
  const std::string display = p.displayName();
  const std::string primary = foldForSorting(p.lastName ? *p.lastName : p.firstName ? *p.firstName : display);
  const auto lead = primary.empty() ? 0 : static_cast<unsigned char>(primary.front());
  const bool startsWithLetter = (lead >= 'a' && lead <= 'z') || lead >= 0x80;
  return {startsWithLetter ? 0 : 1, primary, p.lastName && p.firstName ? foldForSorting(*p.firstName) : std::string(),
          foldForSorting(display)};
}

void sortPeople(std::vector<Person>& people) {
  std::vector<std::pair<SortKey, Person>> keyed;
  keyed.reserve(people.size());
  for (auto& p : people) keyed.emplace_back(sortKeyOf(p), std::move(p));
  std::ranges::stable_sort(keyed, {}, &std::pair<SortKey, Person>::first);
  people.clear();
  for (auto& [key, p] : keyed) people.push_back(std::move(p));
}

// ---- reading ------------------------------------------------------------------------------------------

void addCard(void* context, const pellimore_contact_card* card) {
  auto& people = *static_cast<std::vector<Person>*>(context);
  Person p;
  if (card->given_name) p.firstName = card->given_name;
  if (card->family_name) p.lastName = card->family_name;
  if (card->full_name) p.fullName = card->full_name;
  for (std::size_t i = 0; i < card->phone_count; ++i) p.phoneNumbers.emplace_back(card->phones[i]);
  people.push_back(std::move(p));
}

std::optional<std::string> readContactsFile(const std::filesystem::path& file, std::string* error) {
  std::error_code ec;
  const auto status = std::filesystem::status(file, ec);
  if (status.type() == std::filesystem::file_type::not_found) return std::string();
  if (ec || !std::filesystem::is_regular_file(status)) {
    *error = "cannot read the contacts file " + file.string() + ": " + (ec ? ec.message() : "not a regular file");
    return std::nullopt;
  }
  const auto size = std::filesystem::file_size(file, ec);
  if (!ec && size > kMaxContactsFileBytes) {
    *error = "cannot read the contacts file " + file.string() + ": it is too large (" + std::to_string(size) + " bytes)";
    return std::nullopt;
  }
  std::ifstream in(file, std::ios::binary);
  std::string text;
  if (in) text.assign(std::istreambuf_iterator<char>(in), {});
  if (!in && !in.eof()) {
    *error = "cannot read the contacts file " + file.string() + ": " + std::strerror(errno);
    return std::nullopt;
  }
  if (text.starts_with("\xEF\xBB\xBF")) text.erase(0, 3);
  if (text.starts_with("\xFF\xFE") || text.starts_with("\xFE\xFF")) {
    *error = "cannot read the contacts file " + file.string() + ": it is in UTF-16; save it as UTF-8";
    return std::nullopt;
  }
  return text;
}

std::filesystem::path homeFolder() {
  if (const char* home = std::getenv("HOME"); home && *home) return home;
  if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) return pw->pw_dir;
  return {};
}

}  // namespace

std::string Person::displayName() const {
  if (firstName && lastName) return *firstName + " " + *lastName;
  if (firstName) return *firstName;
  if (lastName) return *lastName;
  if (!fullName.empty()) return fullName;
  if (!phoneNumbers.empty()) return phoneNumbers.front();
  return {};
}

std::filesystem::path contactsModulePath() {
  return Bundle::moduleDirectory() / (std::string("pellimore_contacts") + PELLIMORE_MODULE_SUFFIX);
}

AddressBookContents loadAddressBook(const std::filesystem::path& file) { return loadAddressBook(file, contactsModulePath()); }

AddressBookContents loadAddressBook(const std::filesystem::path& file, const std::filesystem::path& module) {
  AddressBookContents book;
  const auto text = readContactsFile(file, &book.error);
  if (!text) {
    NSLog(book.error);
    return book;
  }
  const SplitResult split = splitCards(*text);
  if (split.cards.empty() && split.unterminated.empty()) {
    if (split.anyText) {
      book.error = "the contacts file " + file.string() + " holds no vCard (no BEGIN:VCARD line)";
      NSLog(book.error);
    }
    return book;
  }
  const auto reader = openContactsModule(module, &book.error);
  if (!reader) {
    NSLog(book.error);
    return book;
  }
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
  sortPeople(book.people);
  return book;
}

std::filesystem::path defaultContactsPath() {
  if (const char* data = std::getenv("XDG_DATA_HOME"); data && data[0] == '/')
    return std::filesystem::path(data) / "pellimore" / "contacts.vcf";
  return homeFolder() / ".local" / "share" / "pellimore" / "contacts.vcf";
}

}  // namespace kit
