// SPDX-License-Identifier: GPL-3.0-or-later
// Reading vCard files of every version through the contacts module, and listing people as an address book does.
#include "platform/people/AddressBook.h"
#include "platform/people/PeopleBook.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

#include "tests/unit/media/MediaTestSupport.h"
#include "tests/support/Results.h"

namespace {

using testsupport::reasonOf;

using namespace mediatest;

// Feeds vCard text to the contacts reader and checks who comes out, in what order, and with which
// names, numbers and labels. Many tests load a file with loadAddressBook and compare the book with
// a list of Expected through expectPeople, so the order of that list counts. The label test hands
// its text to readVCards, while the display name and collation tests build kit::Person values by
// hand and involve no parsing. Failed loads are read with reasonOf, and value_or puts an empty
// book in their place so that the later checks can still run.
struct Expected {
  std::optional<std::string> first, last;
  std::string display;
  std::vector<std::string> phones;
};

// Compares by position, so expected must be in the order the book lists people. The size check is
// fatal because the loop indexes both lists, but it leaves only this helper: the calling test goes
// on to its next case.
void expectPeople(const kit::AddressBookContents& book, const std::vector<Expected>& expected, const std::string& what) {
  ASSERT_EQ(book.people.size(), expected.size()) << what;
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const kit::Person& p = book.people[i];
    // The names are optionals, so a name that is absent (nullopt) does not equal one that is
    // present but empty.
    EXPECT_EQ(p.firstName, expected[i].first) << what << " #" << i;
    EXPECT_EQ(p.lastName, expected[i].last) << what << " #" << i;
    EXPECT_EQ(p.displayName(), expected[i].display) << what << " #" << i;
    EXPECT_EQ(p.phoneNumbers, expected[i].phones) << what << " #" << i;
  }
}

// Wraps each body as a version 3.0 card. A body must end in its own newline, because END:VCARD is
// appended straight after it and would otherwise become part of the last property.
std::string cards(std::initializer_list<std::string> bodies) {
  std::string text;
  for (const auto& body : bodies) text += "BEGIN:VCARD\nVERSION:3.0\n" + body + "END:VCARD\n";
  return text;
}

TEST(AddressBookFixtures, EveryVersionReadsToTheExactNames) {
  struct Case {
    const char* file;
    // In listed order. Someone with a single name is placed by it, so Cher stands between
    // Back\slash and de la Cruz, and a card with only an organisation is placed by that: Plumbing
    // Ltd. comes after O'Brien.
    std::vector<Expected> people;
    int skipped;
    std::vector<int> skippedLines;
  } cases[] = {
      {"v21-quoted-printable.vcf",
       {{"Ángel", "Álvarez", "Ángel Álvarez", {"+34 600 123 456"}},
        {"Renée", "Dubois", "Renée Dubois", {"+33 1 23 45 67 89"}},
        {"Jürgen", "Müller", "Jürgen Müller", {"+49 170 1234567", "030 1234567"}},
        {"John", "Smith", "John Smith", {"+1 555 0100"}}},
       0,
       {}},
      {"v30-escapes.vcf",
       {{"Bob", "Anderson", "Bob Anderson", {"+1 555 0123", "+1 555 0124"}},
        {"Test", "Back\\slash", "Test Back\\slash", {}},
        {"Cher", std::nullopt, "Cher", {"+1 310 555 0142"}},
        {"María", "de la Cruz", "María de la Cruz", {"+34 91 123 45 67"}},
        {"Zoë", "O'Brien, Jr.", "Zoë O'Brien, Jr.", {"+353 86 1234567"}},
        {std::nullopt, std::nullopt, "Plumbing Ltd.", {"+1 555 0199"}}},
       0,
       {}},
      {"v40-uris.vcf",
       {{std::nullopt, std::nullopt, "Dr. Kim Lee", {"+82-2-555-0100"}},
        {"Mai", "Ng", "Mai Ng", {"+1-555-0199"}},
        {"Søren", "Østergaard", "Søren Østergaard", {"+45-3312-3456"}}},
       0,
       {}},
      {"broken-card.vcf",
       {{"First", "Good", "First Good", {}}, {"Second", "Good", "Second Good", {}}, {"Third", "Good", "Third Good", {"+1 555 0111"}}},
       2,
       {6, 17}},
  };
  for (const auto& c : cases) {
    const auto read = kit::loadAddressBook(kContactsFixtures / c.file);
    const kit::AddressBookContents book = read.value_or(kit::AddressBookContents{});
    // An empty reason means the load succeeded, and this holds for broken-card.vcf too: skipped
    // cards are counted, not treated as an error for the whole file.
    EXPECT_EQ(reasonOf(read), "") << c.file;
    EXPECT_EQ(book.skippedCards, c.skipped) << c.file;
    EXPECT_EQ(book.skippedCardLines, c.skippedLines) << c.file;
    expectPeople(book, c.people, c.file);
  }
}

// A call from a contact shows what its number is: the card's own label for it, else its type, named as a
// phone names it; the preferred number where the card has one, else its first.
TEST(AddressBookPerson, TheNumbersLabelIsTheCardsOwnElseItsType) {
  struct Case {
    const char* what;
    // Each case states its own VERSION because the versions write the same thing differently: 2.1
    // allows a bare WORK where 3.0 has TYPE=WORK, and a preferred number is TYPE=PREF in 3.0 but
    // PREF=1 in 4.0.
    std::string card;  // after BEGIN:VCARD
    const char* label;
  };
  // A prefix such as item1. is a vCard group, which ties an X-ABLabel to the TEL with the same
  // prefix. In the Boat case the label belongs to item2, so the first number, in item1, keeps
  // "home" from its type.
  const Case cases[] = {
      {"3.0 cell", "VERSION:3.0\nN:A;B;;;\nTEL;TYPE=CELL:+49 151 1234567\n", "mobile"},
      {"3.0 home and voice", "VERSION:3.0\nN:A;B;;;\nTEL;TYPE=HOME,VOICE:030 1234567\n", "home"},
      {"3.0 work", "VERSION:3.0\nN:A;B;;;\nTEL;TYPE=work:030 1234567\n", "work"},
      {"main", "VERSION:3.0\nN:A;B;;;\nTEL;TYPE=MAIN:030 1234567\n", "main"},
      {"no type", "VERSION:3.0\nN:A;B;;;\nTEL:030 1234567\n", "other"},
      {"a fax", "VERSION:3.0\nN:A;B;;;\nTEL;TYPE=FAX:030 1234567\n", "other"},
      {"2.1's bare types", "VERSION:2.1\nN:A;B\nTEL;WORK;VOICE:030 1234567\n", "work"},
      {"4.0 as a URI", "VERSION:4.0\nN:A;B;;;\nTEL;VALUE=uri;TYPE=cell:tel:+1-555-0100\n", "mobile"},
      {"the card's own label", "VERSION:3.0\nN:A;B;;;\nitem1.TEL:030 1234567\nitem1.X-ABLabel:Summer house\n", "Summer house"},
      {"Apple's own label", "VERSION:3.0\nN:A;B;;;\nitem1.TEL:030 1234567\nitem1.X-ABLabel:_$!<Mobile>!$_\n", "mobile"},
      {"another number's label is not this one's",
       "VERSION:3.0\nN:A;B;;;\nitem1.TEL;TYPE=HOME:030 1\nitem2.TEL:030 2\nitem2.X-ABLabel:Boat\n", "home"},
      {"the first number", "VERSION:3.0\nN:A;B;;;\nTEL;TYPE=WORK:030 1\nTEL;TYPE=CELL:0151 2\n", "work"},
      {"the preferred number", "VERSION:3.0\nN:A;B;;;\nTEL;TYPE=WORK:030 1\nTEL;TYPE=CELL,PREF:0151 2\n", "mobile"},
      {"4.0's preferred number", "VERSION:4.0\nN:A;B;;;\nTEL;TYPE=work:030 1\nTEL;TYPE=home;PREF=1:030 2\n", "home"},
      {"an empty number is no number", "VERSION:3.0\nN:A;B;;;\nTEL;TYPE=WORK:\nTEL;TYPE=HOME:030 2\n", "home"},
      {"no number", "VERSION:3.0\nN:A;B;;;\n", ""},
  };
  for (const Case& c : cases) {
    const auto book = kit::readVCards({"BEGIN:VCARD\n" + c.card + "END:VCARD\n"});
    ASSERT_TRUE(book) << c.what << ": " << reasonOf(book);
    // Fatal, because the checks below index the first person.
    ASSERT_EQ(book->people.size(), 1u) << c.what;
    EXPECT_EQ(book->people[0].phoneLabel, c.label) << c.what;
    // Packed for the picker, the label is the same.
    EXPECT_EQ(kit::PeopleBook::fromPeople(book->people).person(0).phoneLabel, c.label) << c.what;
  }
}

TEST(AddressBookFixtures, TheFormattedNameIsKeptForDisplay) {
  const auto read = kit::loadAddressBook(kContactsFixtures / "v21-quoted-printable.vcf");
  const kit::AddressBookContents book = read.value_or(kit::AddressBookContents{});
  // The index below depends on the sorting: Jürgen Müller is third, after Álvarez and Dubois and
  // before Smith.
  ASSERT_EQ(book.people.size(), 4u);
  EXPECT_EQ(book.people[2].fullName, "Jürgen Müller") << "a soft line break inside a quoted-printable value";
  EXPECT_EQ(kit::loadAddressBook(kContactsFixtures / "v40-uris.vcf")->people[0].fullName, "Dr. Kim Lee");
}

TEST(AddressBookSplitting, LineEndingsFoldingAndLetterCaseDoNotChangeTheCards) {
  ScratchFolder dir;
  // The TEL line is folded: a line break followed by a space continues the line, and both are
  // dropped. "+44 20 7946" and "0000" therefore join without a gap into +44 20 79460000.
  const std::string lf = cards({"N:Lovelace;Ada;;;\nTEL:+44 20 7946\n 0000\n", "N:Hopper;Grace;;;\n"});
  std::string crlf;
  for (char c : lf) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  std::string lower = lf;
  // Only the BEGIN and END lines are put in lower case; the property names between them stay as
  // they are.
  for (const char* edge : {"BEGIN:VCARD", "END:VCARD"})
    for (auto at = lower.find(edge); at != std::string::npos; at = lower.find(edge, at + 1))
      for (std::size_t i = 0; edge[i]; ++i) lower[at + i] = char(std::tolower(edge[i]));
  // Takes off the one newline after the last END:VCARD, so the file ends in the middle of a line
  // and the last card must still be closed.
  const std::string noFinalNewline = lf.substr(0, lf.size() - 1);
  // EF BB BF is the UTF-8 byte order mark. Unless it is taken off, the first line does not begin
  // with BEGIN:VCARD and the first card is missed.
  const std::string withBom = "\xEF\xBB\xBF" + crlf;
  const std::string withTrailingBlanks = "\n\n" + lf + "  \n";

  // Hopper comes before Lovelace although Ada's card is written first, because the book is sorted
  // by last name.
  const std::vector<Expected> expected = {{"Grace", "Hopper", "Grace Hopper", {}},
                                          {"Ada", "Lovelace", "Ada Lovelace", {"+44 20 79460000"}}};
  for (const auto& [name, text] : std::vector<std::pair<std::string, std::string>>{
           {"lf", lf}, {"crlf", crlf}, {"lower", lower}, {"no final newline", noFinalNewline}, {"bom", withBom},
           {"blank lines", withTrailingBlanks}}) {
    // Each text overwrites the same path, so every load has to read the file anew and not return
    // an earlier book.
    writeText(dir / "book.vcf", text);
    const auto read = kit::loadAddressBook(dir / "book.vcf");
    const kit::AddressBookContents book = read.value_or(kit::AddressBookContents{});
    EXPECT_EQ(reasonOf(read), "") << name;
    EXPECT_EQ(book.skippedCards, 0) << name;
    expectPeople(book, expected, name);
  }
}

// A card ends at its own END:VCARD line: not at one inside a folded or soft-broken line, nor at the end of
// an agent's card inside it.
TEST(AddressBookSplitting, ACardEndsOnlyAtItsOwnEndLine) {
  struct Case {
    const char* what;
    // In both texts a TEL follows the false endings, so a card cut short would lose its number. In
    // the first, "END:VCARD two" continues a line ending in "=", and " END:VCARD" continues a
    // folded one. In the second, the inner END:VCARD closes the agent's card, and Helper must not
    // be listed as a person.
    const char* text;
    std::vector<Expected> people;
  } cases[] = {
      {"a folded or soft-broken line",
       "BEGIN:VCARD\nVERSION:2.1\nN:Tricky;Tom\nNOTE;ENCODING=QUOTED-PRINTABLE:one=\nEND:VCARD two\n"
       "NOTE:folded\n END:VCARD\nTEL:555 0100\nEND:VCARD\n",
       {{"Tom", "Tricky", "Tom Tricky", {"555 0100"}}}},
      {"an agent card",
       "BEGIN:VCARD\nVERSION:2.1\nN:Boss;Big\nAGENT:\nBEGIN:VCARD\nVERSION:2.1\nN:Helper;Little\nEND:VCARD\n"
       "TEL:555 0101\nEND:VCARD\nBEGIN:VCARD\nVERSION:2.1\nN:Other;Olga\nEND:VCARD\n",
       {{"Big", "Boss", "Big Boss", {"555 0101"}}, {"Olga", "Other", "Olga Other", {}}}},
  };
  for (const auto& c : cases) {
    ScratchFolder dir;
    writeText(dir / "book.vcf", c.text);
    const auto read = kit::loadAddressBook(dir / "book.vcf");
    const kit::AddressBookContents book = read.value_or(kit::AddressBookContents{});
    EXPECT_EQ(book.skippedCards, 0) << c.what;
    expectPeople(book, c.people, c.what);
  }
}

TEST(AddressBookSorting, ByLastNameThenFirstNameIgnoringCaseAndMarksAndStable) {
  // No locale is passed to loadAddressBook, so the environment's is pinned here to keep the order
  // from depending on the machine running the test.
  const ScopedEnv locale("LC_ALL", "en_US.UTF-8");
  ScratchFolder dir;
  // The names probe one rule each. "zola" in lower case still follows Zed, Érard sorts among the E
  // names after Eastwood, and alice comes before Bob under the same last name whatever its case.
  // The two Same Twin cards tie completely and must keep their file order, 1 before 2. Names that
  // start with a sign or a digit come last.
  writeText(dir / "book.vcf", cards({"N:zola;Émile;;;\n", "N:Twin;Same;;;\nTEL:1\n", "N:adams;Bob;;;\n",
                                     "FN:123 Taxi\n", "N:Érard;Sébastien;;;\n", "N:;Zed;;;\n", "TEL:+1 555\n",
                                     "N:Adams;alice;;;\n", "N:Eastwood;Clint;;;\n", "N:Twin;Same;;;\nTEL:2\n"}));
  const auto read = kit::loadAddressBook(dir / "book.vcf");
  const kit::AddressBookContents book = read.value_or(kit::AddressBookContents{});
  std::vector<std::string> order;
  // The first number is added to tell the two Twins apart. A card with nothing but a number
  // already shows that number as its name, so it appears twice, as "+1 555 +1 555".
  for (const auto& p : book.people) order.push_back(p.displayName() + (p.phoneNumbers.empty() ? "" : " " + p.phoneNumbers[0]));
  EXPECT_EQ(order, (std::vector<std::string>{"alice Adams", "Bob adams", "Clint Eastwood", "Sébastien Érard",
                                             "Same Twin 1", "Same Twin 2", "Zed", "Émile zola", "+1 555 +1 555",
                                             "123 Taxi"}));
}

// The name a phone shows for a card: "First Last" (family name first, no space, for Han, Hangul and Kana
// names), else the one name there is, the formatted name, the organisation, the first number, or nothing.
TEST(AddressBookPerson, DisplayNameUsesWhatTheCardHas) {
  struct Case {
    std::optional<std::string> first, last;
    std::string full, organization;
    std::vector<std::string> phones;
    const char* display;
  } cases[] = {
      {"Ada", "Lovelace", "Countess", "Analytical", {"1"}, "Ada Lovelace"},
      {"Ada", std::nullopt, "Countess", "", {"1"}, "Ada"},
      {std::nullopt, "Lovelace", "Countess", "", {"1"}, "Lovelace"},
      {"", "", "Countess", "Analytical", {"1"}, "Countess"},  // empty names count as none
      {std::nullopt, std::nullopt, "", "Acme Plumbing Ltd.", {"1"}, "Acme Plumbing Ltd."},
      {std::nullopt, std::nullopt, "", "", {"+1 555", "2"}, "+1 555"},
      {std::nullopt, std::nullopt, "", "", {}, ""},
      {"小明", "王", "", "", {}, "王小明"},
      {"민준", "김", "", "", {}, "김민준"},
      {"タロウ", "ヤマダ", "", "", {}, "ヤマダタロウ"},
      {"太郎", "山田", "", "", {}, "山田太郎"},
      {"Ming", "王", "", "", {}, "Ming 王"},        // only a name written wholly that way turns round
      {"Νίκος", "Παπαδόπουλος", "", "", {}, "Νίκος Παπαδόπουλος"},
      {"Olga", "Иванова", "", "", {}, "Olga Иванова"},
  };
  for (const auto& c : cases) {
    // A new Person for each case, so no field is left over from the one before.
    kit::Person person;
    person.firstName = c.first;
    person.lastName = c.last;
    person.fullName = c.full;
    person.organization = c.organization;
    person.phoneNumbers = c.phones;
    EXPECT_EQ(person.displayName(), c.display) << c.display;
  }
}

TEST(AddressBookFiles, WhatIsNotAContactsFileSaysSoAndNamesIt) {
  ScratchFolder dir;
  writeText(dir / "empty.vcf", "");
  writeText(dir / "blank.vcf", "\n  \n");
  writeText(dir / "shopping.vcf", "milk\neggs\n");
  // The literal is in two parts because a hex escape takes in every hex digit that follows, and
  // the B would otherwise be read as part of \xFE. FF FE is the byte order mark of little-endian
  // UTF-16.
  writeText(dir / "utf16.vcf", "\xFF\xFE" "B\0E\0");
  // A folder passes a plain existence check, and on Linux it can even be opened for reading, so it
  // needs a refusal of its own.
  fs::create_directory(dir / "folder.vcf");
  struct Case {
    const char* file;
    // Empty means the load succeeds with an empty book: a file that is missing, empty or blank
    // counts as having no contacts. Text without any card is an error, since the user probably
    // chose the wrong file.
    std::string error;
  } cases[] = {
      {"missing.vcf", ""},
      {"empty.vcf", ""},
      {"blank.vcf", ""},
      {"shopping.vcf", "the contacts file " + (dir / "shopping.vcf").string() + " holds no vCard (no BEGIN:VCARD line)"},
      {"utf16.vcf", "cannot read the contacts file " + (dir / "utf16.vcf").string() + ": it is in UTF-16; save it as UTF-8"},
      {"folder.vcf", "cannot read the contacts file " + (dir / "folder.vcf").string() + ": not a regular file"},
  };
  for (const auto& c : cases) {
    const auto read = kit::loadAddressBook(dir / c.file);
    const kit::AddressBookContents book = read.value_or(kit::AddressBookContents{});
    EXPECT_EQ(reasonOf(read), c.error) << c.file;
    EXPECT_TRUE(book.people.empty()) << c.file;
    EXPECT_EQ(book.skippedCards, 0) << c.file;
  }
}

TEST(AddressBookModule, AMissingOrForeignModuleGivesAnEmptyBookAndOneLogLine) {
  ScratchFolder dir;
  // The test platform collects log lines in platform.log, where the loop below can count them.
  TestPlatform platform({dir.path(), dir / "defaults.sqlite3", {}, dir.path()});
  struct Case {
    fs::path module;
    // Only the start is compared. For the missing module, the text after the last colon is the
    // reason it could not be loaded, which this test does not fix.
    std::string errorStart;
  } cases[] = {
      {dir / "pellimore_contacts.so", "cannot load the contacts reader " + (dir / "pellimore_contacts.so").string() + ": "},
      {"libc.so.6", "the contacts reader libc.so.6 is not one this build can use"},
  };
  for (const auto& c : cases) {
    // Cleared for each case, so that the comparison below sees only the line this load wrote.
    platform.log.lines.clear();
    const auto read = kit::loadAddressBook(kContactsFixtures / "v30-escapes.vcf", c.module);
    const kit::AddressBookContents book = read.value_or(kit::AddressBookContents{});
    EXPECT_TRUE(reasonOf(read).starts_with(c.errorStart)) << reasonOf(read);
    EXPECT_TRUE(book.people.empty());
    // Comparing the whole list demands exactly one line, with the same text as the returned error.
    EXPECT_EQ(platform.log.lines, std::vector<std::string>{reasonOf(read)});
  }
  // The real module is found beside the binary.
  EXPECT_TRUE(fs::exists(kit::contactsModulePath())) << kit::contactsModulePath();
  // With no module path given, the default module is used. The six people are the ones the fixture
  // test above expects from this file.
  EXPECT_EQ(kit::loadAddressBook(kContactsFixtures / "v30-escapes.vcf")->people.size(), 6u);
}

}  // namespace

// Every script a user's book may hold, listed as a phone in each language lists it: the order of the
// language, section letters from its index, "#" (after every letter) for digits, signs and letters the
// index has none for.
TEST(AddressBookSorting, CollationAndSectionsFollowTheLocale) {
  // Empty arguments leave the optional names unset and the number list empty, as for a card
  // without those properties. A name set to "" would be a different input.
  auto make = [](const char* first, const char* last, const char* full = "", const char* number = "") {
    kit::Person p;
    if (*first) p.firstName = first;
    if (*last) p.lastName = last;
    p.fullName = full;
    if (*number) p.phoneNumbers.push_back(number);
    return p;
  };
  const std::vector<kit::Person> people{
      make("Zoe", "Zimmer"),       make("Élodie", ""),           make("Пётр", "Ёлкин"),
      make("小明", "王"),          make("민준", "김"),           make("タロウ", "ヤマダ"),
      make("", "", "", "+44 20 7946 0000"), make("Anders", "Ångström"), make("Νίκος", "Παπαδόπουλος"),
      make("Olga", "Иванова"),     make("", "", "123 Taxi"),     make("Ed", "Adams"),
      make("Ölçer", "Öztürk"),
  };
  struct Case {
    const char* locale;
    // The order within "#" depends on the locale too: 王小明 is last there in English, but in
    // Japanese comes before the Greek, Cyrillic and Hangul names.
    std::vector<std::string> listed;  // "section name"
  } cases[] = {
      {"en_US.UTF-8",
       {"A Ed Adams", "A Anders Ångström", "E Élodie", "O Ölçer Öztürk", "Z Zoe Zimmer", "# +44 20 7946 0000",
        "# 123 Taxi", "# Νίκος Παπαδόπουλος", "# Пётр Ёлкин", "# Olga Иванова", "# 김민준", "# ヤマダタロウ",
        "# 王小明"}},
      // Å and Ö are letters of their own, after Z.
      {"sv_SE.UTF-8",
       {"A Ed Adams", "E Élodie", "Z Zoe Zimmer", "Å Anders Ångström", "Ö Ölçer Öztürk", "# +44 20 7946 0000",
        "# 123 Taxi", "# Νίκος Παπαδόπουλος", "# Пётр Ёлкин", "# Olga Иванова", "# 김민준", "# ヤマダタロウ",
        "# 王小明"}},
      // Cyrillic first, Ё with Е; Latin letters still have theirs.
      {"ru_RU.UTF-8",
       {"Е Пётр Ёлкин", "И Olga Иванова", "A Ed Adams", "A Anders Ångström", "E Élodie", "O Ölçer Öztürk",
        "Z Zoe Zimmer", "# +44 20 7946 0000", "# 123 Taxi", "# Νίκος Παπαδόπουλος", "# 김민준", "# ヤマダタロウ",
        "# 王小明"}},
      // Katakana under its hiragana row; Han, whose reading a card does not give, under "#".
      {"ja_JP.UTF-8",
       {"A Ed Adams", "A Anders Ångström", "E Élodie", "O Ölçer Öztürk", "Z Zoe Zimmer", "や ヤマダタロウ",
        "# +44 20 7946 0000", "# 123 Taxi", "# 王小明", "# Νίκος Παπαδόπουλος", "# Пётр Ёлкин", "# Olga Иванова",
        "# 김민준"}},
  };
  for (const auto& c : cases) {
    // A fresh copy for each locale, so that every sort starts from the same order and no section
    // is carried over from the locale before.
    auto sorted = people;
    // The locale is passed in, so the environment need not be changed here. The call both reorders
    // the people and fills in section, which make leaves unset and the next loop reads.
    kit::sortPeople(sorted, c.locale);
    std::vector<std::string> listed;
    for (const auto& p : sorted) listed.push_back(p.section + " " + p.displayName());
    EXPECT_EQ(listed, c.listed) << c.locale;
  }
}
