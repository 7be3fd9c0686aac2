// SPDX-License-Identifier: GPL-3.0-or-later
// Inputs that the fuzz targets (fuzz/) found, or that were made to break a reader the way they showed:
// each once crashed, overflowed or gave a wrong answer, and each is now handled.
#include <gtest/gtest.h>

#include "tests/support/TestNames.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "platform/people/AddressBook.h"
#include "platform/media/AudioModule.h"
#include "platform/toolkit/Interface.h"
#include "platform/core/Text.h"
#include "tests/support/Files.h"
#include "tests/support/Results.h"
#include "tests/unit/app/HostFixture.h"

namespace {

using testsupport::reasonOf;

namespace fs = std::filesystem;

const fs::path kInputs = fs::path(PELLIMORE_SOURCE_DIR) / "tests" / "unit" / "reliability" / "inputs";

// ---- the interface file ------------------------------------------------------------------------------------

// 200,000 nested <view> elements (1.2 MB) overflowed the stack of the loader's recursion: a segmentation
// fault at start-up for a file given with --resources.
TEST(InterfaceFinding, DeepNestingIsRefusedAtTheElementTooDeep) {
  constexpr int kDepth = 200'000;
  std::string xml = "<interface><screen>";
  std::vector<std::size_t> starts;
  for (int i = 0; i < kDepth; ++i) {
    starts.push_back(xml.size());
    xml += "<view>";
  }
  for (int i = 0; i < kDepth; ++i) xml += "</view>";
  xml += "</screen></interface>";
  const auto ui = kit::parseInterface(xml, "ViewController.xml", kit::InterfaceBindings{});
  ASSERT_FALSE(ui) << "a file nested 200,000 deep was accepted";
  const kit::Error& e = ui.error();
  EXPECT_EQ(e.line, 1);
  EXPECT_EQ(e.column, static_cast<int>(starts.at(64)) + 1) << "the 65th level is refused";
  EXPECT_NE(e.describe().find("nested deeper than 64 levels"), std::string::npos) << e.describe();
}

TEST(InterfaceFinding, SixtyFourLevelsAreStillAccepted) {
  std::string xml = "<interface><screen>";
  for (int i = 0; i < 64; ++i) xml += "<view>";
  for (int i = 0; i < 64; ++i) xml += "</view>";
  xml += "</screen></interface>";
  const auto ui = kit::parseInterface(xml, "ViewController.xml", kit::InterfaceBindings{});
  EXPECT_TRUE(ui) << ui.error().describe();
}

// ---- numbers in text and formats ---------------------------------------------------------------------------

std::string printf1(const char* format, double v) {
  std::vector<char> out(8192);
  std::snprintf(out.data(), out.size(), format, v);
  return out.data();
}

using testsupport::testName;

struct FormatCase {
  const char* what;
  const char* format;
  kit::FormatArg arg;
  std::string expected;
};

void PrintTo(const FormatCase& c, std::ostream* os) { *os << c.what; }

class FormatFinding : public testing::TestWithParam<FormatCase> {};

TEST_P(FormatFinding, FormatsAsPrintfDoes) {
  const FormatCase& c = GetParam();
  EXPECT_EQ(kit::stringWithFormat(c.format, {c.arg}), c.expected) << c.what;
}

// A double given to an integer conversion was cast without a check (undefined for NaN and for values
// beyond the range); the precision of a float conversion was written into a 512-byte buffer that
// to_chars could not fill, and the unfilled buffer was returned; zero at precision 0, NaN and infinity
// in the upper-case conversions, and the point of "%#.0e" differed from printf.
INSTANTIATE_TEST_SUITE_P(
    Cases, FormatFinding,
    testing::Values(FormatCase{"NaN for %d is 0", "%d", std::nan(""), "0"},
                    FormatCase{"a huge double for %d is held to the range", "%d", 1e300, "9223372036854775807"},
                    FormatCase{"a huge negative double for %d", "%d", -1e300, "-9223372036854775808"},
                    FormatCase{"-2^63 is in the range", "%d", -0x1p63, "-9223372036854775808"},
                    FormatCase{"600 decimals of a large number", "%.600f", 1e300, printf1("%.600f", 1e300)},
                    FormatCase{"600 decimals in scientific notation", "%.600e", 1.0 / 3, printf1("%.600e", 1.0 / 3)},
                    FormatCase{"zero at precision 0 has no digits", "%.0d", 0LL, ""},
                    FormatCase{"only the sign is left", "%+5.0d", 0LL, "    +"},
                    FormatCase{"NaN in %G", "%G", std::nan(""), printf1("%G", std::nan(""))},
                    FormatCase{"infinity in %E", "%E", HUGE_VAL, "INF"},
                    FormatCase{"infinity in %F", "%F", -HUGE_VAL, "-INF"},
                    FormatCase{"infinity in %f stays lower case", "%f", HUGE_VAL, "inf"},
                    FormatCase{"the alternative form's point comes before the exponent", "%#.0e", 1.0, "1.e+00"},
                    FormatCase{"the same for %#.0E", "%#.0E", 5e-195, printf1("%#.0E", 5e-195)},
                    FormatCase{"and for %#.0f", "%#.0f", 2.0, "2."}),
    [](const testing::TestParamInfo<FormatCase>& info) { return testName(info.param.what); });

// A width or precision of more digits than an int holds overflowed while it was read.
TEST(FormatFinding, AnEndlessWidthIsHeldToFourThousandColumns) {
  const std::string out = kit::stringWithFormat("%99999999999999999999d|%.99999999999999999999d", {7LL, 7LL});
  EXPECT_EQ(out.size(), 4096u + 1 + 4096u);
  EXPECT_EQ(out.substr(4090, 8), "     7|0");
  EXPECT_EQ(out.back(), '7');
}

struct FloatCase {
  const char* text;
  float expected;
};

void PrintTo(const FloatCase& c, std::ostream* os) { *os << c.text; }

class FloatValueFinding : public testing::TestWithParam<FloatCase> {};

TEST_P(FloatValueFinding, ReadsAsStrtofDoes) {
  const FloatCase& c = GetParam();
  const float got = kit::floatValue(c.text);
  EXPECT_EQ(got, c.expected) << c.text;
  EXPECT_EQ(std::signbit(got), std::signbit(c.expected)) << c.text;
}

// A number too small for a float read as infinity rather than zero.
INSTANTIATE_TEST_SUITE_P(
    Cases, FloatValueFinding,
    testing::Values(FloatCase{"1e-50", 0.0f}, FloatCase{"-1e-50", -0.0f}, FloatCase{"7e-46 Sec", 0.0f},
                    FloatCase{"0.00000000000000000000000000000000000000000000000000000000000000000000000000001", 0.0f},
                    FloatCase{"000000000000000000000000000000.0000000000000000000000000000000000000000000000001?", 0.0f},
                    FloatCase{"12e-99999999999999999999", 0.0f}, FloatCase{"1e-40", std::strtof("1e-40", nullptr)},
                    FloatCase{"1e39", HUGE_VALF}, FloatCase{"-3.4028236e38", -HUGE_VALF},
                    FloatCase{"0.0001e99999999999999999999", HUGE_VALF},
                    FloatCase{"100000000000000000000000000000000000000000000000000", HUGE_VALF},
                    FloatCase{"10.000000 Sec", 10.0f}),
    [](const testing::TestParamInfo<FloatCase>& info) { return "Case" + std::to_string(info.index); });

// ---- sound -------------------------------------------------------------------------------------------------

// An 882-byte MP3 whose header claims 1.6 years of sound: the decoder reserved room for all of it up
// front (17 TB), which failed the decode (and aborted under AddressSanitizer).
TEST(SoundFinding, AHeaderClaimingYearsDecodesWhatIsThere) {
  kit::AudioModule* module = kit::AudioModule::shared();
  ASSERT_NE(module, nullptr);
  const fs::path file = kInputs / "claims-hours.mp3";
  const auto info = module->probe(file);
  ASSERT_TRUE(info) << info.error().message;
  const auto decoded = module->decode(file, 44100, 2);
  ASSERT_TRUE(decoded) << decoded.error().message;
  const auto& pcm = *decoded;
  EXPECT_EQ(pcm->sampleRate, 44100);
  EXPECT_GT(pcm->frames(), 0);
  EXPECT_LT(pcm->frames(), 44100) << "less than a second is there";
}

// ---- contacts ----------------------------------------------------------------------------------------------

// Cards with NUL bytes in quoted-printable values: libebook saw each cut at the NUL, right after an "=", and
// its decoder read past the end of the value (a heap overflow inside the library). Such a card is skipped.
TEST(VCardFinding, ACardWithANulByteIsSkippedNotRead) {
  const auto read = kit::loadAddressBook(kInputs / "nul-in-quoted-printable.vcf");
  const kit::AddressBookContents book = read.value_or(kit::AddressBookContents{});
  EXPECT_TRUE(reasonOf(read).empty()) << reasonOf(read);
  EXPECT_TRUE(book.people.empty());
  EXPECT_EQ(book.skippedCards, 1);
}

// A quoted-printable value that ends in "=" on the card's last line, with no line break after it.
TEST(VCardFinding, AValueEndingInAnEqualsSignAtTheEndIsRead) {
  testsupport::ScratchFolder dir;
  const auto file = dir.write("cut.vcf", "BEGIN:VCARD\r\nVERSION:2.1\r\nN;ENCODING=QUOTED-PRINTABLE:Smith;Ann=\r\nEND:VCARD");
  const auto read = kit::loadAddressBook(file);
  const kit::AddressBookContents book = read.value_or(kit::AddressBookContents{});
  EXPECT_TRUE(reasonOf(read).empty()) << reasonOf(read);
  EXPECT_LE(book.people.size(), 1u);
}

// ---- the headless host's clock -----------------------------------------------------------------------------

// Three waits of 10^300 seconds: the second sum of the virtual clock overflowed (undefined behaviour).
TEST(HeadlessFinding, WaitingForEverStopsTheClockAtTheEndOfTime) {
  testing_support::HostFixture app;
  const std::string ever(301, '9');
  ASSERT_EQ(app.run("launch\nwait " + ever + "\nwait " + ever + "\nwait " + ever + "\nwait 1\n"), 0) << app.errors();
  EXPECT_EQ(app.host().clock().now().count(), std::numeric_limits<kit::Nanos::rep>::max() / 2);
}

}  // namespace
