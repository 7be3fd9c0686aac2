// SPDX-License-Identifier: GPL-3.0-or-later
// Bad files where the app reads files: ringtones, the contacts file, the photo album and the interface
// file. One row a case. Whatever the file, nothing crashes and nothing stalls: a ringtone that cannot be
// opened is silence (an empty player, a "no-player" event), bad contact cards are skipped and counted
// while the good ones are offered, a photo that cannot be shown is not offered or changes nothing, and a
// broken interface file stops start-up with exit status 2 and "ViewController.xml:LINE:COL: message".
#include <gtest/gtest.h>

#include "tests/support/TestNames.h"
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/OutsideFile.h"
#include "platform/people/AddressBook.h"
#include "platform/people/PeopleBook.h"
#include "platform/media/ImageCodec.h"
#include "platform/toolkit/ImagePicker.h"
#include "platform/toolkit/PeoplePicker.h"
#include "platform/media/PhotoAlbum.h"
#include "tests/support/Emulated.h"
#include "tests/support/Files.h"
#include "tests/support/SoundFiles.h"
#include "tests/unit/app/HostFixture.h"
#include "tests/unit/reliability/RunProgram.h"

namespace {

namespace fs = std::filesystem;
using testing_support::HostFixture;
using testsupport::readBytes;
using testsupport::ScratchFolder;
using testsupport::writeBytes;
using testsupport::writeText;
using Bytes = std::vector<std::uint8_t>;

const fs::path kResources = PELLIMORE_RESOURCE_DIR;

double millisecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// Bytes that look like nothing, the same on every run.
Bytes noise(std::size_t size, std::uint32_t seed) {
  Bytes out(size);
  for (auto& b : out) {
    seed = seed * 1664525u + 1013904223u;
    b = static_cast<std::uint8_t>(seed >> 24);
  }
  return out;
}

std::string asText(const Bytes& b) { return std::string(b.begin(), b.end()); }

long peakResidentKilobytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

using testsupport::testName;

// ---- ringtones ---------------------------------------------------------------------------------------------

// The MPEG-4 file with its sample table ("moov") moved before the samples ("mdat"), as a file prepared
// for streaming is laid out: then a cut file still has its table, which points past the end.
Bytes sampleTableFirst(const Bytes& file) {
  struct Box {
    std::size_t at, size;
    std::string type;
  };
  auto be32 = [&](std::size_t at) {
    return std::uint32_t(file[at]) << 24 | std::uint32_t(file[at + 1]) << 16 | std::uint32_t(file[at + 2]) << 8 | file[at + 3];
  };
  std::vector<Box> boxes;
  for (std::size_t at = 0; at + 8 <= file.size();) {
    const std::size_t size = be32(at);
    if (size < 8 || at + size > file.size()) throw std::runtime_error("not a plain MPEG-4 file");
    boxes.push_back({at, size, std::string(file.begin() + std::ptrdiff_t(at) + 4, file.begin() + std::ptrdiff_t(at) + 8)});
    at += size;
  }
  auto find = [&](const char* type) {
    auto it = std::ranges::find(boxes, std::string(type), &Box::type);
    if (it == boxes.end()) throw std::runtime_error(std::string("no ") + type + " box");
    return *it;
  };
  const Box moov = find("moov"), mdat = find("mdat");
  if (moov.at < mdat.at) return file;
  Bytes table(file.begin() + std::ptrdiff_t(moov.at), file.begin() + std::ptrdiff_t(moov.at + moov.size));
  // Every chunk offset moves on by the table's size.
  for (std::size_t i = 4; i + 12 <= table.size(); ++i) {
    if (std::string(table.begin() + std::ptrdiff_t(i), table.begin() + std::ptrdiff_t(i) + 4) != "stco") continue;
    const std::size_t count = std::uint32_t(table[i + 8]) << 24 | std::uint32_t(table[i + 9]) << 16 | std::uint32_t(table[i + 10]) << 8 | table[i + 11];
    for (std::size_t k = 0; k < count; ++k) {
      std::uint8_t* e = &table[i + 12 + 4 * k];
      std::uint32_t v = std::uint32_t(e[0]) << 24 | std::uint32_t(e[1]) << 16 | std::uint32_t(e[2]) << 8 | e[3];
      v += std::uint32_t(moov.size);
      e[0] = std::uint8_t(v >> 24), e[1] = std::uint8_t(v >> 16), e[2] = std::uint8_t(v >> 8), e[3] = std::uint8_t(v);
    }
  }
  Bytes out(file.begin(), file.begin() + std::ptrdiff_t(mdat.at));
  out.insert(out.end(), table.begin(), table.end());
  out.insert(out.end(), file.begin() + std::ptrdiff_t(mdat.at), file.begin() + std::ptrdiff_t(moov.at));
  out.insert(out.end(), file.begin() + std::ptrdiff_t(moov.at + moov.size), file.end());
  return out;
}

enum class Outcome { Silence, Plays };

struct RingtoneCase {
  const char* what;
  // Puts the bad file in place of `target` (ring.m4r in a copy of the resources); `real` is the real one.
  std::function<void(const fs::path& target, const Bytes& real)> make;
  Outcome outcome;
};

void PrintTo(const RingtoneCase& c, std::ostream* os) { *os << c.what; }

class BadRingtone : public testing::TestWithParam<RingtoneCase> {};

// The preview plays ring.m4r, the ringtone chosen at start-up; then a whole call rings with it.
TEST_P(BadRingtone, IsSilenceOrPlaysAndNothingElse) {
  const RingtoneCase& c = GetParam();
  ScratchFolder scratch;
  const fs::path res = scratch / "resources";
  fs::copy(kResources, res, fs::copy_options::recursive);
  const Bytes real = readBytes(res / "ring.m4r");
  fs::remove(res / "ring.m4r");
  c.make(res / "ring.m4r", real);

  HostFixture app(res);
  ASSERT_EQ(app.run("launch\n"), 0) << app.errors();
  const auto start = std::chrono::steady_clock::now();
  ASSERT_EQ(app.run("send Preview:\n"), 0) << app.errors();
  std::printf("[ figure ] %s: the preview opened the ringtone in %.1f ms\n", c.what, millisecondsSince(start));
  const std::string preview = app.trace();
  if (c.outcome == Outcome::Silence) {
    EXPECT_NE(preview.find(R"("event":"no-player","file":"ring.m4r")"), std::string::npos) << preview;
    EXPECT_EQ(preview.find(R"("event":"sound")"), std::string::npos);
    EXPECT_FALSE(app.vc().audioPlayer) << "an empty player";
  } else {
    EXPECT_NE(preview.find(R"("event":"sound","file":"ring.m4r","loops":-1)"), std::string::npos) << preview;
    EXPECT_TRUE(app.vc().audioPlayer.isPlaying());
  }
  // The call goes on all the same: it rings (or is silent), vibrates, is answered and ended.
  ASSERT_EQ(app.run("send Preview:\nsend Start\nwait 13\nsend answer\nwait 2\nsend End\n"), 0) << app.errors();
  const std::string call = app.trace();
  EXPECT_NE(call.find(R"("event":"vibrate")"), std::string::npos);
  EXPECT_NE(call.find(R"("event":"panel","name":"answer")"), std::string::npos);
  EXPECT_EQ(call.find(R"("event":"alert")"), std::string::npos) << "nothing is reported to the user";
}

constexpr std::uintmax_t kTwoGigabytes = 2ull << 30;

INSTANTIATE_TEST_SUITE_P(
    Rows, BadRingtone,
    testing::Values(
        RingtoneCase{"zero bytes", [](const fs::path& t, const Bytes&) { writeBytes(t, {}); }, Outcome::Silence},
        RingtoneCase{"cut to 4 KB",
                     [](const fs::path& t, const Bytes& r) { writeBytes(t, Bytes(r.begin(), r.begin() + 4096)); },
                     Outcome::Silence},
        RingtoneCase{"cut in half",
                     [](const fs::path& t, const Bytes& r) { writeBytes(t, Bytes(r.begin(), r.begin() + std::ptrdiff_t(r.size() / 2))); },
                     Outcome::Silence},
        RingtoneCase{"sample table first, whole",
                     [](const fs::path& t, const Bytes& r) { writeBytes(t, sampleTableFirst(r)); }, Outcome::Plays},
        RingtoneCase{"sample table first, samples cut short",
                     [](const fs::path& t, const Bytes& r) {
                       const Bytes f = sampleTableFirst(r);
                       writeBytes(t, Bytes(f.begin(), f.begin() + std::ptrdiff_t(f.size() * 3 / 5)));
                     },
                     Outcome::Silence},
        RingtoneCase{"a PNG named .m4r", [](const fs::path& t, const Bytes&) { fs::copy_file(kResources / "nil.png", t); },
                     Outcome::Silence},
        RingtoneCase{"a text named .m4r", [](const fs::path& t, const Bytes&) { writeText(t, "this is not a sound\n"); },
                     Outcome::Silence},
        RingtoneCase{"noise", [](const fs::path& t, const Bytes&) { writeBytes(t, noise(200'000, 7)); }, Outcome::Silence},
        RingtoneCase{"2 GB of nothing (sparse)",
                     [](const fs::path& t, const Bytes&) {
                       writeBytes(t, {});
                       fs::resize_file(t, kTwoGigabytes);
                     },
                     Outcome::Silence},
        RingtoneCase{"the ringtone followed by 2 GB of nothing (sparse)",
                     [](const fs::path& t, const Bytes& r) {
                       writeBytes(t, r);
                       fs::resize_file(t, kTwoGigabytes);
                     },
                     Outcome::Plays},
        // Opened without decoding it: the player only probes, and plays it as a stream.
        RingtoneCase{"a three-hour ringtone", [](const fs::path& t, const Bytes&) { testsupport::writeThreeHourRingtone(t); },
                     Outcome::Plays},
        RingtoneCase{"a folder named ring.m4r", [](const fs::path& t, const Bytes&) { fs::create_directory(t); },
                     Outcome::Silence},
        // Rates no sound is recorded at: converting from them would take the resampler gigabytes or minutes.
        RingtoneCase{"a header that says 1 Hz",
                     [](const fs::path& t, const Bytes&) { testsupport::writeWav(t, 1, 2, 2205, [](std::int64_t, int) { return 0; }); },
                     Outcome::Silence},
        RingtoneCase{"a header that says 520 MHz",
                     [](const fs::path& t, const Bytes&) {
                       testsupport::writeWav(t, 520'000'000, 1, 20'000, [](std::int64_t, int) { return 0; });
                     },
                     Outcome::Silence}),
    [](const testing::TestParamInfo<RingtoneCase>& info) { return testName(info.param.what); });

// ---- the contacts file -------------------------------------------------------------------------------------

std::string card(const std::string& last, const std::string& first, const std::string& tel = "+1 555 0100") {
  return "BEGIN:VCARD\r\nVERSION:3.0\r\nN:" + last + ";" + first + ";;;\r\nFN:" + first + " " + last + "\r\nTEL:" + tel +
         "\r\nEND:VCARD\r\n";
}

struct ContactsCase {
  const char* what;
  std::function<void(const fs::path& file)> make;
  std::vector<std::string> offered;  // the names the picker lists, in its order
  int skipped;                       // cards skipped and counted
};

void PrintTo(const ContactsCase& c, std::ostream* os) { *os << c.what; }

class BadContacts : public testing::TestWithParam<ContactsCase> {};

TEST_P(BadContacts, OffersTheGoodCardsAndCountsTheBadOnes) {
  const ContactsCase& c = GetParam();
  HostFixture app;
  c.make(app.dir() / "contacts.vcf");
  ASSERT_EQ(app.run("launch\n"), 0) << app.errors();
  const auto start = std::chrono::steady_clock::now();
  const auto picker = std::make_shared<kit::PeoplePickerNavigationController>();
  std::printf("[ figure ] %s: the picker read the address book in %.1f ms\n", c.what, millisecondsSince(start));
  std::vector<std::string> names;
  for (const auto& p : picker->people()) names.push_back(p.displayName());
  EXPECT_EQ(names, c.offered);
  EXPECT_EQ(picker->skippedCards(), c.skipped);
}

// Where the system refuses a file (too many open files here), the line says so in a sentence.
TEST(OutsideFiles, ASystemRefusalReadsAsASentence) {
  const auto missing = kit::readOutsideFile("/nonexistent/ViewController.xml", 1000, kit::FileKinds::RegularOnly);
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().message, "cannot be read (No such file or directory)");
}

// Every descriptor the process may have in use (as under `ulimit -n 6`): the file that cannot be opened is
// named with the system's reason in the same sentence.
TEST(OutsideFiles, WithEveryDescriptorInUseTheSystemsReasonIsTheSentence) {
  if (const char* emulator = testsupport::emulator())
    GTEST_SKIP() << "under " << emulator << " the descriptor limit applies to the emulator's own files too";
  ScratchFolder scratch;
  const fs::path file = scratch / "ViewController.xml";
  writeText(file, "<interface/>");
  rlimit was{};
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &was), 0);
  std::vector<int> taken;
  rlimit few = was;
  few.rlim_cur = std::min<rlim_t>(was.rlim_cur, 256);
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &few), 0);
  for (int fd; (fd = ::dup(0)) >= 0;) taken.push_back(fd);
  const int why = errno;
  const auto refused = kit::readOutsideFile(file, 1000, kit::FileKinds::RegularOnly);
  for (int fd : taken) ::close(fd);
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &was), 0);
  ASSERT_EQ(why, EMFILE);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message, "cannot be read (Too many open files)");
  EXPECT_EQ(refused.error().describe(), file.string() + ": cannot be read (Too many open files)");
}

// A file in another encoding is told as what it is.
TEST(ContactsEncodings, AreToldByName) {
  const struct {
    const char* what;
    std::string bytes;
    const char* told;
  } rows[] = {
      {"UTF-16 LE", std::string("\xff\xfe" "B\0E\0", 6), "it is in UTF-16; save it as UTF-8"},
      {"UTF-16 BE", std::string("\xfe\xff" "\0B\0E", 6), "it is in UTF-16; save it as UTF-8"},
      {"UTF-32 LE", std::string("\xff\xfe\0\0" "B\0\0\0", 8), "it is in UTF-32; save it as UTF-8"},
      {"UTF-32 BE", std::string("\0\0\xfe\xff" "\0\0\0B", 8), "it is in UTF-32; save it as UTF-8"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    HostFixture app;
    writeText(app.dir() / "contacts.vcf", row.bytes);
    ASSERT_EQ(app.run("launch\n"), 0) << app.errors();
    const auto picker = std::make_shared<kit::PeoplePickerNavigationController>();
    EXPECT_EQ(picker->people().size(), 0u);
    const std::string said = app.trace() + app.errors();
    EXPECT_NE(said.find(row.told), std::string::npos) << said;
  }
}

// What is read of one card and of a file is bounded before libebook sees it (the limits the README
// states); a file past them is told in one line, and the rest is listed.
TEST(ContactsLimits, AFilePastTheLimitsIsReadToThemAndTold) {
  const std::string many = [] {
    std::string text = "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Avery;Ann;;;\r\n";
    for (int i = 0; i < 100'000; ++i) text += "TEL:+1 555 " + std::to_string(i) + "\r\n";
    return text + "EMAIL:ann@example.com\r\nEND:VCARD\r\n";
  }();
  const struct {
    const char* what;
    std::function<void(const fs::path&)> make;
    std::size_t people;
    std::size_t numbersOfTheFirst;
    const char* told;  // "" for nothing
  } rows[] = {
      {"100,000 numbers on one card", [&](const fs::path& f) { writeText(f, many); }, 1, 100,
       "in 1 card, values longer than 4096 bytes, numbers after the 100th"},
      {"a full name of 5 MB", [](const fs::path& f) { writeText(f, card("Bell", "Bo") + "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:" + std::string(5u << 20, 'x') + "\r\nTEL:1\r\nEND:VCARD\r\n"); },
       2, 1, "in 1 card, values longer than 4096 bytes"},
      {"a folded value past the length",
       [](const fs::path& f) {
         std::string folded = "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Cole;Cid;;;\r\nNOTE:start";
         for (int i = 0; i < 200; ++i) folded += "\r\n " + std::string(70, 'n');
         writeText(f, folded + "\r\nTEL:2\r\nEND:VCARD\r\n");
       },
       1, 1, "in 1 card"},
      {"a photo is left out without a word",
       [](const fs::path& f) {
         std::string photo = "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Dale;Dee;;;\r\nPHOTO;ENCODING=b;TYPE=JPEG:" + std::string(100'000, 'A');
         writeText(f, photo + "\r\nTEL:3\r\nEND:VCARD\r\n");
       },
       1, 1, ""},
      {"100,001 cards",
       [](const fs::path& f) {
         std::string text;
         text.reserve(100'001 * 60);
         for (int i = 0; i <= 100'000; ++i) text += "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:P" + std::to_string(i) + "\r\nEND:VCARD\r\n";
         writeText(f, text);
       },
       100'000, 0, "the cards after the first 100000 (1) are left out"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    HostFixture app;
    row.make(app.dir() / "contacts.vcf");
    ASSERT_EQ(app.run("launch\n"), 0) << app.errors();
    const auto picker = std::make_shared<kit::PeoplePickerNavigationController>();
    const auto& people = picker->people();
    ASSERT_EQ(people.size(), row.people);
    EXPECT_EQ(people[0].phoneNumbers.size(), row.numbersOfTheFirst);
    const std::string said = app.trace() + app.errors();
    if (*row.told) EXPECT_NE(said.find(row.told), std::string::npos) << said.substr(0, 2000);
    else EXPECT_EQ(said.find("larger than what is read"), std::string::npos) << said.substr(0, 2000);
  }
}

// The desktop's address book hands its cards over one by one: they are held to the same limits as a
// file's, as they come, with the same one line (naming the desktop's book) when a card or the book is past them.
TEST(ContactsLimits, TheDesktopBooksCardsAreHeldToTheSameLimits) {
  const auto withBody = [](const std::string& body) { return "BEGIN:VCARD\r\nVERSION:3.0\r\n" + body + "END:VCARD\r\n"; };
  const std::string manyNumbers = [&] {
    std::string body = "N:Avery;Ann;;;\r\n";
    for (int i = 0; i < 100'000; ++i) body += "TEL:+1 555 " + std::to_string(i) + "\r\n";
    return withBody(body + "EMAIL:ann@example.com\r\n");
  }();
  const struct {
    const char* what;
    std::function<std::vector<std::string>()> cards;
    std::size_t people;
    std::size_t numbersOfTheFirst;
    const char* told;  // "" for nothing
  } rows[] = {
      {"100,000 numbers on one card", [&] { return std::vector<std::string>{manyNumbers}; }, 1, 100,
       "the desktop address book is larger than what is read of it: in 1 card, values longer than 4096 bytes, "
       "numbers after the 100th"},
      {"a full name of 5 MB",
       [&] { return std::vector<std::string>{card("Bell", "Bo"), withBody("FN:" + std::string(5u << 20, 'x') + "\r\nTEL:1\r\n")}; },
       2, 1, "the desktop address book is larger than what is read of it: in 1 card, values longer than 4096 bytes"},
      {"a photo is left out without a word",
       [&] { return std::vector<std::string>{withBody("N:Dale;Dee;;;\r\nPHOTO;ENCODING=b;TYPE=JPEG:" + std::string(100'000, 'A') + "\r\nTEL:3\r\n")}; },
       1, 1, ""},
      {"100,001 cards",
       [&] {
         std::vector<std::string> cards;
         cards.reserve(100'001);
         for (int i = 0; i <= 100'000; ++i) cards.push_back(withBody("FN:P" + std::to_string(i) + "\r\n"));
         return cards;
       },
       100'000, 0, "the desktop address book is larger than what is read of it: the cards after the first 100000 (1) are left out"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    testing::internal::CaptureStderr();
    const auto book = kit::readPeopleBook(row.cards());
    const std::string said = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(book);
    ASSERT_EQ(book->size(), row.people);
    EXPECT_EQ((*book)[0].phoneNumbers.size(), row.numbersOfTheFirst);
    if (*row.told) {
      EXPECT_NE(said.find(row.told), std::string::npos) << said.substr(0, 2000);
      EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << "one line: " << said.substr(0, 2000);
    } else {
      EXPECT_EQ(said.find("larger than what is read"), std::string::npos) << said.substr(0, 2000);
    }
  }
}

std::string lotsOfJunk(std::size_t bytes) {
  std::string junk;
  junk.reserve(bytes + 100);
  const std::string line = "this is no card at all, only a line of a note that went on and on and on\r\n";
  while (junk.size() < bytes) junk += line;
  return junk;
}

INSTANTIATE_TEST_SUITE_P(
    Rows, BadContacts,
    testing::Values(
        ContactsCase{"bad cards among good ones",
                     [](const fs::path& f) {
                       writeText(f, card("Avery", "Ann") +
                                        "BEGIN:VCARD\r\nVERSION:3.0\r\nEMAIL:nobody@example.com\r\nEND:VCARD\r\n" +
                                        card("Brook", "Ben") + "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Lost;Half;;;\r\n" +
                                        card("Cole", "Cid"));
                     },
                     {"Ann Avery", "Ben Brook", "Cid Cole"}, 2},
        ContactsCase{"binary garbage", [](const fs::path& f) { writeBytes(f, noise(64 * 1024, 1)); }, {}, 0},
        ContactsCase{"good cards between runs of garbage",
                     [](const fs::path& f) {
                       writeText(f, asText(noise(30'000, 2)) + "\r\n" + card("Dale", "Dee") + asText(noise(30'000, 3)) +
                                        "\r\n" + card("Eton", "Eve") + asText(noise(500, 4)));
                     },
                     {"Dee Dale", "Eve Eton"}, 0},
        ContactsCase{"50 MB of junk, then a card",
                     [](const fs::path& f) { writeText(f, lotsOfJunk(50u << 20) + card("Ford", "Fay")); }, {"Fay Ford"}, 0},
        // Past the length a value may have, the name is left out: the card is listed by its number.
        ContactsCase{"a name of 100,000 characters",
                     [](const fs::path& f) { writeText(f, card(std::string(100'000, 'L'), "Gil") + card("Hale", "Hal")); },
                     {"Hal Hale", "+1 555 0100"}, 0},
        ContactsCase{"a NUL byte in a card",
                     [](const fs::path& f) {
                       writeText(f, card("Ives", "Ida") + std::string("BEGIN:VCARD\r\nVERSION:3.0\r\nN:Nu\0ll;Ned;;;\r\nEND:VCARD\r\n", 46));
                     },
                     // libebook reads a card up to its NUL: without its END:VCARD it is skipped.
                     {"Ida Ives"}, 1},
        ContactsCase{"Latin-1 without a charset",
                     [](const fs::path& f) { writeText(f, card("M\xfcller", "J\xfcrgen")); }, {"J\xc3\xbcrgen M\xc3\xbcller"}, 0},
        ContactsCase{"lone CR line endings",
                     [](const fs::path& f) { writeText(f, "BEGIN:VCARD\rVERSION:3.0\rN:Avery;Ann;;;\rTEL:1\rEND:VCARD\r" + card("Brook", "Ben")); },
                     {"Ann Avery", "Ben Brook"}, 0},
        ContactsCase{"UTF-16", [](const fs::path& f) { writeText(f, std::string("\xff\xfe" "B\0E\0G\0I\0N\0", 12)); }, {}, 0},
        ContactsCase{"300 MB (sparse)",
                     [](const fs::path& f) {
                       writeText(f, card("Jay", "Jo"));
                       fs::resize_file(f, 300u << 20);
                     },
                     {}, 0},
        ContactsCase{"a folder in place of the file", [](const fs::path& f) { fs::create_directory(f); }, {}, 0},
        ContactsCase{"no file at all", [](const fs::path&) {}, {}, 0}),
    [](const testing::TestParamInfo<ContactsCase>& info) { return testName(info.param.what); });

// ---- the photo album ---------------------------------------------------------------------------------------

Bytes smallJpeg(int width, int height) {
  kit::PixelData pixels{width, height, std::vector<std::uint32_t>(std::size_t(width) * std::size_t(height))};
  for (std::size_t i = 0; i < pixels.argb.size(); ++i) pixels.argb[i] = 0xff000000u | std::uint32_t(i * 2654435761u >> 8);
  return kit::codec::encodeJPEG(pixels, 0.9);
}

// The JPEG with the size in its start-of-frame changed (and, if asked, marked progressive).
Bytes withJpegSize(Bytes jpeg, int width, int height, bool progressive) {
  for (std::size_t i = 2; i + 9 < jpeg.size(); ++i)
    if (jpeg[i] == 0xff && (jpeg[i + 1] == 0xc0 || jpeg[i + 1] == 0xc2)) {
      if (progressive) jpeg[i + 1] = 0xc2;
      jpeg[i + 5] = std::uint8_t(height >> 8), jpeg[i + 6] = std::uint8_t(height);
      jpeg[i + 7] = std::uint8_t(width >> 8), jpeg[i + 8] = std::uint8_t(width);
      return jpeg;
    }
  throw std::runtime_error("no start of frame");
}

std::uint32_t crc32(const std::uint8_t* data, std::size_t size, std::uint32_t crc = 0) {
  crc = ~crc;
  for (std::size_t i = 0; i < size; ++i) {
    crc ^= data[i];
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

void chunk(Bytes& png, const char* type, const Bytes& data) {
  const std::uint32_t n = std::uint32_t(data.size());
  for (int s : {24, 16, 8, 0}) png.push_back(std::uint8_t(n >> s));
  const std::size_t typeAt = png.size();
  png.insert(png.end(), type, type + 4);
  png.insert(png.end(), data.begin(), data.end());
  const std::uint32_t crc = crc32(&png[typeAt], 4 + data.size());
  for (int s : {24, 16, 8, 0}) png.push_back(std::uint8_t(crc >> s));
}

// A PNG whose header says width x height (8-bit RGB) and whose data holds one row, stored uncompressed.
Bytes pngHeaderWithOneRow(std::uint32_t width, std::uint32_t height, bool interlaced) {
  Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  Bytes ihdr;
  for (std::uint32_t v : {width, height})
    for (int s : {24, 16, 8, 0}) ihdr.push_back(std::uint8_t(v >> s));
  ihdr.insert(ihdr.end(), {8, 2, 0, 0, std::uint8_t(interlaced ? 1 : 0)});
  chunk(png, "IHDR", ihdr);
  const std::size_t row = 1 + std::size_t(width) * 3;  // the filter byte, then the pixels
  Bytes zlib = {0x78, 0x01, 0x00, std::uint8_t(row), std::uint8_t(row >> 8), std::uint8_t(~row), std::uint8_t(~row >> 8)};
  zlib.resize(zlib.size() + row, 0);
  chunk(png, "IDAT", zlib);
  return png;
}

struct PhotoCase {
  const char* what;
  const char* fileName;
  std::function<void(const fs::path& file)> make;
  bool offered;  // listed by the picker
  bool picks;    // when offered: a pick gives the photo (else it changes nothing)
};

struct PickedPhoto final : kit::ImagePickerControllerDelegate {
  std::vector<kit::Image> images;
  void imagePickerController_didFinishPickingImage_editingInfo(kit::ImagePickerController&, const kit::Image& image,
                                                               const kit::EditingInfo&) override {
    images.push_back(image);
  }
};

void PrintTo(const PhotoCase& c, std::ostream* os) { *os << c.what; }

class BadPhoto : public testing::TestWithParam<PhotoCase> {};

TEST_P(BadPhoto, IsNotOfferedOrIsPickedWithinTheMemoryBound) {
  const PhotoCase& c = GetParam();
  HostFixture app;
  const fs::path album = app.dir() / "photos";
  fs::create_directories(album);
  c.make(album / c.fileName);
  ASSERT_EQ(app.run("launch\n"), 0) << app.errors();

  const long before = peakResidentKilobytes();
  const auto start = std::chrono::steady_clock::now();
  auto picker = std::make_shared<kit::ImagePickerController>();
  PickedPhoto delegate;
  picker->setDelegate(&delegate);
  picker->setSourceType(kit::ImagePickerSourceType::SavedPhotosAlbum);
  const bool offered = std::ranges::count(picker->photos(), album / c.fileName) == 1;
  EXPECT_EQ(offered, c.offered);
  if (offered) {
    EXPECT_EQ(picker->pick(album / c.fileName).has_value(), c.picks);
    ASSERT_EQ(delegate.images.size(), c.picks ? 1u : 0u) << "a photo that cannot be read reaches nobody";
    if (c.picks) {
      const auto& px = *delegate.images.front().pixels();
      EXPECT_LE(std::max(px.width, px.height), kit::kMaxPhotoDimension);
    }
  }
  const long grewBy = peakResidentKilobytes() - before;
  std::printf("[ figure ] %s: listed and picked in %.1f ms, peak memory grew by %ld KB\n", c.what, millisecondsSince(start),
              grewBy);
  // A 20000 x 20000 photo held whole would take 1.6 GB; a photo is never held larger than 4096 on a side.
  EXPECT_LT(grewBy, 400L * 1024) << "KB";
}

INSTANTIATE_TEST_SUITE_P(
    Rows, BadPhoto,
    testing::Values(
        PhotoCase{"a truncated JPEG", "cut.jpg",
                  [](const fs::path& f) {
                    const Bytes j = smallJpeg(640, 960);
                    writeBytes(f, Bytes(j.begin(), j.begin() + std::ptrdiff_t(j.size() / 2)));
                  },
                  true, false},
        PhotoCase{"zero bytes", "empty.jpg", [](const fs::path& f) { writeBytes(f, {}); }, false, false},
        PhotoCase{"a PNG named .jpg", "png.jpg", [](const fs::path& f) { fs::copy_file(kResources / "AnswerBT.png", f); },
                  true, true},
        PhotoCase{"a JPEG named .png", "jpeg.png", [](const fs::path& f) { writeBytes(f, smallJpeg(64, 48)); }, true, true},
        PhotoCase{"a text named .jpg", "notes.jpg", [](const fs::path& f) { writeText(f, "shopping: eggs, milk\n"); },
                  false, false},
        PhotoCase{"noise named .jpg", "noise.jpg", [](const fs::path& f) { writeBytes(f, noise(100'000, 9)); }, false,
                  false},
        PhotoCase{"a PNG header of 20000 x 20000 with one row", "huge.png",
                  [](const fs::path& f) { writeBytes(f, pngHeaderWithOneRow(20000, 20000, false)); }, true, false},
        PhotoCase{"an interlaced PNG header of 20000 x 20000", "huge-interlaced.png",
                  [](const fs::path& f) { writeBytes(f, pngHeaderWithOneRow(20000, 20000, true)); }, false, false},
        PhotoCase{"a 64 x 64 JPEG whose header says 20000 x 20000", "huge.jpg",
                  [](const fs::path& f) { writeBytes(f, withJpegSize(smallJpeg(64, 64), 20000, 20000, false)); }, true,
                  false},
        PhotoCase{"a progressive JPEG header of 20000 x 20000", "huge-progressive.jpg",
                  [](const fs::path& f) { writeBytes(f, withJpegSize(smallJpeg(64, 64), 20000, 20000, true)); }, false,
                  false}),
    [](const testing::TestParamInfo<PhotoCase>& info) { return testName(info.param.what); });

// ---- the interface file ------------------------------------------------------------------------------------

struct InterfaceCase {
  const char* what;
  std::function<std::string(std::string real)> make;  // the broken file from the real one
  std::string at;        // where the error is: the text of the file it points at; empty when not fixed
  std::string message;   // what the error says
  std::size_t past = 0;  // how far past the start of `at` it points
};

std::string replaced(std::string text, const std::string& from, const std::string& to) {
  const auto at = text.find(from);
  if (at == std::string::npos) throw std::runtime_error("no '" + from + "' in the interface file");
  return text.replace(at, from.size(), to);
}

std::pair<int, int> lineAndColumn(const std::string& text, std::size_t offset) {
  int line = 1, column = 1;
  for (std::size_t i = 0; i < offset; ++i) {
    if (text[i] == '\n') ++line, column = 1;
    else ++column;
  }
  return {line, column};
}

void PrintTo(const InterfaceCase& c, std::ostream* os) { *os << c.what; }

class BadInterface : public testing::TestWithParam<InterfaceCase> {};

TEST_P(BadInterface, StopsStartUpWithTheFileLineAndColumn) {
  const InterfaceCase& c = GetParam();
  ScratchFolder scratch;
  const fs::path res = scratch / "resources";
  fs::create_directories(res);
  const std::string broken = c.make(asText(readBytes(kResources / "ViewController.xml")));
  writeText(res / "ViewController.xml", broken);
  writeText(scratch / "launch.script", "launch\n");

  const auto start = std::chrono::steady_clock::now();
  const auto run = reliability_test::runProgram({PELLIMORE_BINARY, "--headless", "--script", (scratch / "launch.script").string(),
                                                 "--resources", res.string(), "--defaults", (scratch / "d.sqlite3").string(),
                                                 "--contacts", (scratch / "c.vcf").string(), "--photos", scratch.path().string()},
                                                scratch.path());
  std::printf("[ figure ] %s: refused in %.0f ms\n", c.what, millisecondsSince(start));
  EXPECT_EQ(run.signal, 0) << "ended by a signal";
  EXPECT_EQ(run.status, 2) << run.err;
  std::string expected = "ViewController.xml:";
  if (!c.at.empty()) {
    const auto found = broken.find(c.at);
    ASSERT_NE(found, std::string::npos) << c.at;
    const std::size_t offset = found + c.past;
    const auto [line, column] = lineAndColumn(broken, offset);
    expected += std::to_string(line) + ":" + std::to_string(column) + ": ";
  }
  EXPECT_EQ(run.err.rfind(expected, 0), 0u) << run.err;
  EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
  EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << "one line";
}

INSTANTIATE_TEST_SUITE_P(
    Rows, BadInterface,
    testing::Values(
        InterfaceCase{"cut in half", [](std::string r) { return r.substr(0, r.size() / 2); }, "", "malformed XML"},
        InterfaceCase{"zero bytes", [](std::string) { return std::string(); }, "", "malformed XML"},
        InterfaceCase{"binary garbage", [](std::string) { return asText(noise(4096, 5)); }, "", "malformed XML"},
        InterfaceCase{"an unknown element", [](std::string r) { return replaced(r, "<label id=\"menuTitle\"", "<lable id=\"menuTitle\""); },
                      "<lable id=\"menuTitle\"", "unknown element <lable>"},
        InterfaceCase{"an unknown attribute",
                      [](std::string r) { return replaced(r, "text=\"Who is calling?\"", "txt=\"Who is calling?\""); },
                      "<label id=\"menuTitle\"", "unknown attribute 'txt' on <label>"},
        InterfaceCase{"an unknown outlet", [](std::string r) { return replaced(r, "outlet=\"Text\"", "outlet=\"Txet\""); },
                      "<textfield outlet=\"Txet\"", "unknown outlet 'Txet'"},
        InterfaceCase{"an unknown action", [](std::string r) { return replaced(r, "action=\"Next1:\"", "action=\"Next2:\""); },
                      "<button id=\"nextButton\"", "unknown action 'Next2:'"},
        InterfaceCase{"an outlet that nothing fills",
                      [](std::string r) { return replaced(r, "outlet=\"picker2\"", "id=\"picker2x\""); }, "<interface>",
                      "outlet 'picker2' is not filled by any element"},
        InterfaceCase{"an outlet filled twice",
                      [](std::string r) { return replaced(r, "<label id=\"menuTitle\"", "<label outlet=\"picker2\""); },
                      "<label outlet=\"picker2\" frame=\"110", "outlet 'picker2' is filled twice"},
        InterfaceCase{"a frame that is not numbers",
                      [](std::string r) { return replaced(r, "id=\"menuTitle\" frame=\"20 40 280 36\"", "id=\"menuTitle\" frame=\"20 40 wide 36\""); },
                      "<label id=\"menuTitle\"", "attribute 'frame' needs a number, not 'wide'"},
        InterfaceCase{"a label's lines past any whole number",
                      [](std::string r) { return replaced(r, "color=\"#9fb3c8\" align=\"center\" lines=\"2\"", "color=\"#9fb3c8\" align=\"center\" lines=\"1e30\""); },
                      "<label id=\"appSubtitle\"", "attribute 'lines' needs a whole number from 0 to 1000, not '1e30'"},
        InterfaceCase{"a selected segment that is no index",
                      [](std::string r) { return replaced(r, "selected=\"0\"", "selected=\"0.5\""); },
                      "<segmented outlet=\"CHOOSE\"", "attribute 'selected' needs a whole number from -1 to 1000, not '0.5'"},
        InterfaceCase{"a bad colour", [](std::string r) { return replaced(r, "<panel outlet=\"Menu\" background=\"#f2f2f7\"", "<panel outlet=\"Menu\" background=\"#f2f2fg\""); },
                      "<panel outlet=\"Menu\"", "bad colour '#f2f2fg'"},
        InterfaceCase{"a panel inside a panel",
                      [](std::string r) { return replaced(r, "<label id=\"menuTitle\"", "<panel/><label id=\"menuTitle\""); },
                      "<panel/>", "a <panel> must be a direct child of <interface>"},
        InterfaceCase{"text after the end", [](std::string r) { return r + "<panel outlet=\"Menu\"/>\n"; },
                      "<panel outlet=\"Menu\"/>\n", "unexpected content after </interface>"},
        InterfaceCase{"elements nested 100,000 deep",
                      [](std::string r) {
                        std::string deep;
                        for (int i = 0; i < 100'000; ++i) deep += "<view>";
                        for (int i = 0; i < 100'000; ++i) deep += "</view>";
                        return replaced(r, "<label id=\"menuTitle\"", "<!--deep-->" + deep + "<label id=\"menuTitle\"");
                      },
                      // The panel is level 1: the 64th <view> in it is the 65th level, refused.
                      "<!--deep-->", "elements nested deeper than 64 levels", 11 + 63 * 6}),
    [](const testing::TestParamInfo<InterfaceCase>& info) { return testName(info.param.what); });

// ---- whole runs: the script, the command line and the outputs ----------------------------------------------

// One run of the program on a scratch folder: a fresh store, the real resources, an empty album.
struct RunSetup {
  fs::path dir;
  std::string script = "launch\n";
  fs::path scriptFile;  // where the script is read from; the default is dir/s.script, written from `script`
  fs::path resources = kResources;
  fs::path defaults, contacts, photos;
  reliability_test::Output output;

  explicit RunSetup(const fs::path& scratch)
      : dir(scratch), scriptFile(scratch / "s.script"), defaults(scratch / "d.sqlite3"), contacts(scratch / "c.vcf"),
        photos(scratch / "photos") {
    fs::create_directories(photos);
    // Past the launch prompts, so that a run starts on a quiet main screen.
    kit::UserDefaults store(defaults);
    store.setInteger(5, "Mossvarentil");
    store.setInteger(1, "Mossvarentil2");
    store.synchronize();
  }
  // The headless run of the script on these files.
  [[nodiscard]] std::vector<std::string> command() const {
    return {PELLIMORE_BINARY, "--headless", "--script", scriptFile.string(), "--resources", resources.string(),
            "--defaults", defaults.string(), "--contacts", contacts.string(), "--photos", photos.string()};
  }
  // A copy of the resources, to put a bad file in.
  fs::path ownResources() {
    resources = dir / "resources";
    if (!fs::exists(resources)) fs::copy(kResources, resources, fs::copy_options::recursive);
    return resources;
  }
};

struct RunCase {
  const char* what;
  std::function<void(RunSetup&)> make;
  int status;
  std::string err;    // the one line on stderr holds this; empty: nothing on stderr
  std::string trace;  // the trace holds this
  std::function<void(const RunSetup&)> after = {};  // what else must hold afterwards
};

void PrintTo(const RunCase& c, std::ostream* os) { *os << c.what; }

class BadRun : public testing::TestWithParam<RunCase> {};

// Standard error without the app's own log lines ("started preview"), which are no error messages.
std::string withoutLogLines(const std::string& err) {
  static const std::vector<std::string> kLog = {"Done With else", "Was rated", "started preview", "10 Sec was set", "timer", "timfsefeer"};
  std::string kept;
  for (std::size_t at = 0; at < err.size();) {
    const std::size_t end = std::min(err.find('\n', at), err.size());
    const std::string line = err.substr(at, end - at);
    if (std::ranges::find(kLog, line) == kLog.end()) kept += line + (end < err.size() ? "\n" : "");
    at = end + 1;
  }
  return kept;
}

TEST_P(BadRun, EndsCleanlyWithOneClearLine) {
  const RunCase& c = GetParam();
  ScratchFolder scratch;
  RunSetup run(scratch.path());
  c.make(run);
  if (run.scriptFile == scratch / "s.script") writeText(run.scriptFile, run.script);
  const auto start = std::chrono::steady_clock::now();
  auto done = reliability_test::runProgram(run.command(), scratch.path(), run.output);
  std::printf("[ figure ] %s: ended in %.0f ms\n", c.what, millisecondsSince(start));
  done.err = withoutLogLines(done.err);
  EXPECT_EQ(done.signal, 0) << "ended by a signal";
  EXPECT_EQ(done.status, c.status) << done.err;
  if (c.err.empty()) {
    EXPECT_EQ(done.err, "");
  } else {
    EXPECT_NE(done.err.find(c.err), std::string::npos) << done.err;
    EXPECT_EQ(done.err.find('\n'), done.err.size() - 1) << "one line: " << done.err;
  }
  EXPECT_NE(done.out.find(c.trace), std::string::npos) << done.out;
  if (c.after) c.after(run);
}

// The names in a folder, for "nothing was renamed".
std::vector<std::string> namesIn(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
  std::ranges::sort(names);
  return names;
}

// A settings path of the user's that must be refused: exit 2, and it and its folder stay as they are.
RunCase refusedStore(const char* what, std::function<void(const fs::path&)> make, const char* why) {
  return RunCase{what,
                 [make](RunSetup& r) {
                   r.defaults = r.dir / "mine";
                   make(r.defaults);
                 },
                 2, why, "",
                 [](const RunSetup& r) {
                   EXPECT_TRUE(fs::exists(r.defaults)) << "not moved";
                   for (const auto& name : namesIn(r.dir)) EXPECT_EQ(name.find(".bad-"), std::string::npos) << name;
                 }};
}

// Past the welcome alert and the auto-lock note of a first launch, onto the photo picker.
const std::string kToThePhotoPicker = "launch\nsend incoming\ntype Text Bob\nsend Next1:\ntap backgroundButton\n";

void makeFifo(const fs::path& file) {
  if (::mkfifo(file.c_str(), 0600) != 0) throw std::runtime_error("mkfifo " + file.string());
}

INSTANTIATE_TEST_SUITE_P(
    Rows, BadRun,
    testing::Values(
        // Bytes that are not UTF-8 reach the trace as U+FFFD, the replacement character.
        RunCase{"typed text that is not UTF-8, then dump",
                [](RunSetup& r) { r.script = "launch\nsend incoming\ntype Text n\xffo\ndump\n"; }, 0, "",
                R"("text":"n)" "\xEF\xBF\xBD" R"(o")"},
        RunCase{"a tap on a name that is not UTF-8", [](RunSetup& r) { r.script = "launch\ntap n\xffo\n"; }, 1,
                "s.script:2: no element named 'n\xffo'", R"("event":"error","line":2,"message":"no element named 'n)" "\xEF\xBF\xBD"},
        RunCase{"a Latin-1 photo name",
                [](RunSetup& r) {
                  fs::copy_file(PELLIMORE_SOURCE_DIR "/tests/fixtures/photos/Beach.jpg", r.photos / "Pl\xe4ge.jpg");
                  r.script = kToThePhotoPicker + "photo Pl\xe4ge.jpg\ndump\n";
                },
                0, "", "\"image\":\"photo:Pl" "\xEF\xBF\xBD" "ge.jpg\""},
        RunCase{"a Latin-1 settings path that cannot be made",
                [](RunSetup& r) {
                  writeText(r.dir / "Datei\xe9", "a file, not a folder\n");
                  r.defaults = r.dir / "Datei\xe9" / "d.sqlite3";
                },
                0, "Datei\xe9/d.sqlite3 cannot be written", "Datei" "\xEF\xBF\xBD" "/d.sqlite3 cannot be written"},
        RunCase{"a Latin-1 address book path",
                [](RunSetup& r) {
                  r.contacts = r.dir / "Adressb\xfc" "cher.vcf";
                  writeText(r.contacts, "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Lovelace;Ada;;;\r\nFN:Ada Lovelace\r\nEND:VCARD\r\n");
                  r.script = "launch\nsend incoming\ntap contactsButton\ncontact 0\ndump\n";
                },
                0, "", R"("text":"Ada Lovelace")"},
        RunCase{"a Latin-1 address book path that is a folder",
                [](RunSetup& r) {
                  r.contacts = r.dir / "Adressb\xfc" "cher";
                  fs::create_directory(r.contacts);
                  r.script = "launch\nsend incoming\ntap contactsButton\n";
                },
                0, "Adressb\xfc" "cher: not a regular file",
                "Adressb" "\xEF\xBF\xBD" "cher: not a regular file"},
        RunCase{"a Latin-1 album folder",
                [](RunSetup& r) {
                  r.photos = r.dir / "Fotos \xe9t\xe9";
                  fs::create_directory(r.photos);
                  fs::copy_file(PELLIMORE_SOURCE_DIR "/tests/fixtures/photos/Beach.jpg", r.photos / "Beach.jpg");
                  r.script = kToThePhotoPicker + "photo Beach.jpg\ndump\n";
                },
                0, "", R"("image":"photo:Beach.jpg")"},
        RunCase{"a UTF-8 byte-order mark", [](RunSetup& r) { r.script = "\xEF\xBB\xBFlaunch\nquit\n"; }, 0, "", R"("event":"quit")"},
        RunCase{"lines ending in CR only", [](RunSetup& r) { r.script = "launch\rwait 1\rquit\r"; }, 0, "", R"("t":1.0,"event":"quit")"},
        RunCase{"lines ending in CRLF", [](RunSetup& r) { r.script = "launch\r\nwait 1\r\nquit\r\n"; }, 0, "", R"("t":1.0,"event":"quit")"},
        RunCase{"an unknown command names the file and line once", [](RunSetup& r) { r.script = "launch\n\nfrobnicate\n"; }, 2,
                "s.script:3: unknown command 'frobnicate'\n", ""},
        RunCase{"contact with one word that is no number is a script error, before anything runs",
                [](RunSetup& r) { r.script = "launch\ncontact Good\n"; }, 2, "s.script:2: 'Good' is not a whole number\n", ""},
        RunCase{"a script that is a folder", [](RunSetup& r) { r.scriptFile = r.dir; }, 2, "is a folder, not a file", ""},
        RunCase{"a script without end (/dev/zero)", [](RunSetup& r) { r.scriptFile = "/dev/zero"; }, 2, "is larger than 16 MB", ""},
        RunCase{"a script that does not exist", [](RunSetup& r) { r.scriptFile = r.dir / "none.script"; }, 2,
                "none.script: cannot be read (No such file or directory)", ""},
        RunCase{"the trace to a full disk (/dev/full)",
                [](RunSetup& r) {
                  r.output = {reliability_test::Output::To::File, "/dev/full"};
                  r.script = "launch\nwait 20\n";
                },
                1, "pellimore: cannot write the trace: No space left on device", ""},
        RunCase{"the trace to a closed standard output",
                [](RunSetup& r) { r.output = {reliability_test::Output::To::Closed, {}}; }, 1,
                "pellimore: cannot write the trace: standard output is closed", ""},
        RunCase{"snapshot to a file of /proc", [](RunSetup& r) { r.script = "launch\nsnapshot /proc/version\n"; }, 1,
                "s.script:2: snapshot: could not write /proc/version: cannot create a file in the folder /proc", ""},
        RunCase{"snapshot at a scale past 4", [](RunSetup& r) { r.script = "launch\nsnapshot shot.png 9\n"; }, 2,
                "s.script:2: a snapshot's scale runs from 1 to 4, not 9\n", ""},
        RunCase{"snapshot at a scale that is no number", [](RunSetup& r) { r.script = "launch\nsnapshot shot.png two\n"; }, 2,
                "s.script:2: 'two' is not a number\n", ""},
        RunCase{"snapshot into a folder that does not exist", [](RunSetup& r) { r.script = "launch\nsnapshot no/such/shot.png\n"; }, 1,
                "cannot create a file in the folder no/such (No such file or directory)", ""},
        RunCase{"photo: a loop of symbolic links",
                [](RunSetup& r) {
                  fs::create_symlink("b.jpg", r.photos / "a.jpg");
                  fs::create_symlink("a.jpg", r.photos / "b.jpg");
                  r.script = kToThePhotoPicker + "photo a.jpg\n";
                },
                1, "the album has no photo 'a.jpg'", R"("event":"error")"},
        RunCase{"photo: a name of 5,000 characters",
                [](RunSetup& r) { r.script = kToThePhotoPicker + "photo " + std::string(5000, 'x') + ".jpg\n"; }, 1,
                "the album has no photo 'xxxx", R"("event":"error")"},
        RunCase{"store scratch after the launch", [](RunSetup& r) { r.script = "launch\nquit\nstore scratch\nlaunch\n"; }, 1,
                "s.script:3: 'store scratch' comes before the first launch", R"("event":"error")"},
        RunCase{"store: a word other than scratch", [](RunSetup& r) { r.script = "store elsewhere\nlaunch\n"; }, 2,
                "s.script:1: store takes scratch", ""},
        RunCase{"--resources: a folder that is not there", [](RunSetup& r) { r.resources = r.dir / "nowhere"; }, 2,
                "pellimore: --resources ", ""},
        RunCase{"--resources: a file", [](RunSetup& r) { r.resources = r.scriptFile; }, 2, ": is not a folder", ""},
        RunCase{"the interface file is a FIFO",
                [](RunSetup& r) {
                  fs::remove(r.ownResources() / "ViewController.xml");
                  makeFifo(r.resources / "ViewController.xml");
                },
                2, "ViewController.xml: cannot read the interface file", ""},
        RunCase{"the interface file is a link to /dev/zero",
                [](RunSetup& r) {
                  fs::remove(r.ownResources() / "ViewController.xml");
                  fs::create_symlink("/dev/zero", r.resources / "ViewController.xml");
                },
                2, "it is not a regular file", ""},
        RunCase{"the interface file is 5 MB",
                [](RunSetup& r) {
                  const fs::path f = r.ownResources() / "ViewController.xml";
                  fs::resize_file(f, 5u << 20);
                },
                2, "it is larger than 4 MB", ""},
        refusedStore("--defaults a folder of the user's",
                     [](const fs::path& f) {
                       fs::create_directory(f);
                       writeText(f / "letter.txt", "Dear\n");
                     },
                     "is a folder, not a settings store"),
        refusedStore("--defaults a text file", [](const fs::path& f) { writeText(f, "my notes\n"); },
                     "is not a settings store (it is no SQLite database)"),
        refusedStore("--defaults another program's database",
                     [](const fs::path& f) {
                       sqlite3* db = nullptr;
                       sqlite3_open(f.c_str(), &db);
                       sqlite3_exec(db, "CREATE TABLE bookmarks (url TEXT); INSERT INTO bookmarks VALUES ('x');", nullptr, nullptr, nullptr);
                       sqlite3_close(db);
                     },
                     "is the database of some other program"),
        refusedStore("--defaults a store whose table has a trigger",
                     [](const fs::path& f) {
                       sqlite3* db = nullptr;
                       sqlite3_open(f.c_str(), &db);
                       sqlite3_exec(db,
                                    "CREATE TABLE defaults (key TEXT PRIMARY KEY NOT NULL, value BLOB);"
                                    "CREATE TRIGGER gone AFTER INSERT ON defaults BEGIN DELETE FROM defaults; END;",
                                    nullptr, nullptr, nullptr);
                       sqlite3_close(db);
                     },
                     "is the database of some other program"),
        RunCase{"--defaults an empty file",
                [](RunSetup& r) {
                  r.defaults = r.dir / "empty.sqlite3";
                  writeText(r.defaults, "");
                  r.script = "launch\nquit\n";
                },
                0, "", R"("event":"quit")"},
        RunCase{"--defaults a damaged store is set aside",
                [](RunSetup& r) {
                  const Bytes good = readBytes(r.defaults);
                  r.defaults = r.dir / "damaged.sqlite3";
                  writeBytes(r.defaults, Bytes(good.begin(), good.begin() + std::ptrdiff_t(good.size() / 2)));
                },
                0, "was damaged; kept it as", R"("event":"notice")"},
        // SQLite would follow the link into the file it names and write there: the store is read as its
        // own file holds it, nothing is written anywhere, and that is said.
        RunCase{"a symbolic link for the store's write-ahead log",
                [](RunSetup& r) {
                  writeText(r.dir / "elsewhere.txt", "not the store's\n");
                  fs::create_symlink(r.dir / "elsewhere.txt", r.defaults.string() + "-wal");
                  r.script = "launch\ndump\nquit\n";
                },
                0, "d.sqlite3-wal is a symbolic link, which is not followed; running without saving",
                R"("defaults":{"Mossvarentil":5,"Mossvarentil2":1})",
                [](const RunSetup& r) {
                  EXPECT_EQ(asText(readBytes(r.dir / "elsewhere.txt")), "not the store's\n");
                  EXPECT_TRUE(fs::is_symlink(r.defaults.string() + "-wal"));
                  for (const auto& name : namesIn(r.dir)) EXPECT_EQ(name.find(".bad-"), std::string::npos) << name;
                }},
        RunCase{"the ringtone is a FIFO",
                [](RunSetup& r) {
                  fs::remove(r.ownResources() / "ring.m4r");
                  makeFifo(r.resources / "ring.m4r");
                  r.script = "launch\nsend Preview:\nsend Preview:\nquit\n";
                },
                0, "ring.m4r: not a regular file", R"("event":"no-player","file":"ring.m4r")"}),
    [](const testing::TestParamInfo<RunCase>& info) { return testName(info.param.what); });

// A mistake on the command line: status 2, nothing on standard output, and one line on standard error
// that names the mistake and points at --help (the whole help is not printed).
TEST(BadCommandLine, IsOneLineWithTheHint) {
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{"--bogus"}, "unknown option '--bogus'"},
      {{"--scale=3"}, "--scale takes 1 or 2, not '3'"},
      {{"--headless", "--defaults"}, "--defaults needs a value"},
  };
  for (const auto& [args, message] : cases) {
    ScratchFolder scratch;
    std::vector<std::string> argv{PELLIMORE_BINARY};
    argv.insert(argv.end(), args.begin(), args.end());
    const auto done = reliability_test::runProgram(argv, scratch.path());
    EXPECT_EQ(done.status, 2) << message;
    EXPECT_EQ(done.out, "") << message;
    EXPECT_EQ(done.err, "pellimore: " + message + " (pellimore --help lists the options)\n");
  }
}

// A resource folder that is not there is told before anything else happens: no trace line, no window,
// one line on standard error, status 2 (headless, the demo and the window alike).
TEST(BadCommandLine, AMissingResourceFolderIsOneLineBeforeAnything) {
  ScratchFolder scratch;
  const std::string nowhere = (scratch.path() / "nowhere").string();
  const std::vector<std::vector<std::string>> runs = {{"--headless"}, {"--demo"}, {}};
  for (const auto& flags : runs) {
    std::vector<std::string> argv{PELLIMORE_BINARY};
    argv.insert(argv.end(), flags.begin(), flags.end());
    argv.insert(argv.end(), {"--resources", nowhere, "--defaults", (scratch.path() / "d.sqlite3").string()});
    const auto done = reliability_test::runProgram(argv, scratch.path());
    const std::string what = flags.empty() ? "window" : flags[0];
    EXPECT_EQ(done.status, 2) << what;
    EXPECT_EQ(done.out, "") << what;
    EXPECT_EQ(done.err, "pellimore: --resources " + nowhere + ": there is no such folder\n") << what;
    EXPECT_FALSE(fs::exists(scratch.path() / "d.sqlite3")) << what << ": the store was opened";
  }
}

// Memory that runs out ends a run with status 1 and "pellimore: out of memory" as its last line, never a
// signal, under every limit of the address space from the smallest the program loads in (below it the
// dynamic loader refuses, status 127) to one the run fits in. One row a run. (A snapshot is left out:
// fontconfig and GLib end the process themselves when an allocation fails.)
struct LittleMemoryRun {
  const char* what;
  std::function<void(RunSetup&)> make;  // the files and the script
  int fitsBy;                           // MB of address space the whole run fits in
  int step = 1;                         // MB from one limit to the next
};

void PrintTo(const LittleMemoryRun& c, std::ostream* os) { *os << c.what; }

class LittleMemory : public testing::TestWithParam<LittleMemoryRun> {};

TEST_P(LittleMemory, EndsARunWithOneLineUnderAnyLimit) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer reserves more address space than any of these limits";
#endif
  if (const char* emulator = testsupport::emulator())
    GTEST_SKIP() << "under " << emulator << " the limit applies to the emulator, whose own code buffer (128 MB) "
                 << "is larger than any of these limits";
  const fs::path prlimit = "/usr/bin/prlimit";
  if (!fs::exists(prlimit)) GTEST_SKIP() << "no prlimit (util-linux)";
  const LittleMemoryRun& c = GetParam();
  ScratchFolder scratch;
  RunSetup run(scratch.path());
  c.make(run);
  writeText(run.scriptFile, run.script);
  int ranOutAt = 0, fitAt = 0;
  for (int megabytes = 24; megabytes <= c.fitsBy && fitAt == 0; megabytes += c.step) {
    std::vector<std::string> limited{prlimit.string(), "--as=" + std::to_string(megabytes << 20)};
    std::ranges::copy(run.command(), std::back_inserter(limited));
    const auto done = reliability_test::runProgram(limited, scratch.path());
    const std::string at = std::to_string(megabytes) + " MB: ";
    ASSERT_EQ(done.signal, 0) << at << "ended by a signal; " << done.err;
    // Below what the program loads in, the dynamic loader (or prlimit's exec) refuses before our code runs.
    const bool notStarted = done.err.find("error while loading shared libraries") != std::string::npos ||
                            done.err.starts_with("prlimit:");
    if ((done.status == 126 || done.status == 127) && notStarted) continue;
    ASSERT_TRUE(done.status == 0 || done.status == 1) << at << "status " << done.status << "; " << done.err;
    if (done.status == 1) {
      EXPECT_TRUE(done.err.ends_with("pellimore: out of memory\n")) << at << done.err;
      ranOutAt = megabytes;
    } else {
      fitAt = megabytes;
    }
  }
  std::printf("[ figure ] %s: out of memory up to %d MB of address space, the whole run from %d MB\n", c.what, ranOutAt, fitAt);
  EXPECT_GT(fitAt, 0) << "the run fits in " << c.fitsBy << " MB";
}

INSTANTIATE_TEST_SUITE_P(
    Rows, LittleMemory,
    testing::Values(
        LittleMemoryRun{"a 12-Mpx photo picked and a call taken",
                        [](RunSetup& r) {
                          writeBytes(r.photos / "Camera.jpg", smallJpeg(4000, 3000));
                          r.script = kToThePhotoPicker + "photo Camera.jpg\nselect pickerView 0\ntap startButton\nwait 6\n"
                                     "tap ANSWER\nwait 2\ntap endButton\nquit\n";
                        },
                        160},
        // The value is left out as the file is read, before libebook (and GLib, which ends the process
        // when an allocation fails) sees it: the card is offered by its number.
        LittleMemoryRun{"a contact card holding a 50 MB value",
                        [](RunSetup& r) {
                          writeText(r.contacts, card("Bell", "Bo") + "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Long;Lou;;;\r\nNOTE:" +
                                                    std::string(50u << 20, 'x') + "\r\nTEL:+1 555 0199\r\nEND:VCARD\r\n");
                          r.script = "launch\nsend incoming\ntap contactsButton\ncontact Lou Long\ndump\nquit\n";
                        },
                        400, 8}),
    [](const testing::TestParamInfo<LittleMemoryRun>& info) { return testName(info.param.what); });

}  // namespace
