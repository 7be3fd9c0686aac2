// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "host/CommandLine.h"

namespace {

// Feeds word lists to parseCommandLine and checks the options it returns, or the message it leaves
// in the error when it returns nothing. The first tests cover accepted lines and the defaults of
// what is not given, the table covers refusals with their exact wording, and the last two check
// the text shown to the user. A parsed result holds a value for each option, so tests assert that
// parsing succeeded before they read it.
TEST(CommandLine, ReadsEveryFlag) {
  CommandLineError error;
  auto cl = parseCommandLine({"--headless", "--script", "a.script", "--defaults", "d.sqlite3", "--resources", "res",
                              "--contacts", "c.vcf", "--photos", "pics"},
                             error);
  ASSERT_TRUE(cl) << error.message;
  EXPECT_TRUE(cl->headless);
  EXPECT_EQ(*cl->script, "a.script");
  EXPECT_EQ(cl->paths.defaults, "d.sqlite3");
  EXPECT_EQ(cl->paths.resources, "res");
  EXPECT_EQ(cl->paths.contacts, "c.vcf");
  EXPECT_EQ(cl->paths.photos, "pics");
  // The screen has a size even when none is asked for, so this flag is what tells the default
  // 320x480 from a size given on the command line.
  EXPECT_FALSE(cl->screenGiven);
  EXPECT_EQ(cl->paths.screen, (kit::Size{320, 480}));
  cl = parseCommandLine({"--scale", "2", "--fullscreen", "--screen", "412x915"}, error);
  ASSERT_TRUE(cl);
  EXPECT_EQ(cl->scale, 2);
  EXPECT_TRUE(cl->fullscreen);
  EXPECT_TRUE(cl->screenGiven);
  EXPECT_EQ(cl->paths.screen, (kit::Size{412, 915}));
}

// A value follows its flag as the next word or after "=", and both forms mix freely.
TEST(CommandLine, TakesValuesAfterASpaceOrAnEqualsSign) {
  CommandLineError error;
  // The word is split at its first equals sign, so "--defaults=d=1.sqlite3" keeps the second one
  // in the value: d=1.sqlite3. Blanks inside a word stay as well.
  auto cl = parseCommandLine({"--scale=2", "--headless", "--script=a b.script", "--defaults=d=1.sqlite3", "--resources", "res",
                              "--contacts=c.vcf", "--photos=pics", "--verbose"},
                             error);
  ASSERT_TRUE(cl) << error.message;
  EXPECT_EQ(cl->scale, 2);
  EXPECT_EQ(*cl->script, "a b.script");
  EXPECT_EQ(cl->paths.defaults, "d=1.sqlite3");
  EXPECT_EQ(cl->paths.resources, "res");
  EXPECT_EQ(cl->paths.contacts, "c.vcf");
  EXPECT_EQ(cl->paths.photos, "pics");
  EXPECT_TRUE(cl->verbose);
  cl = parseCommandLine({"--scale=1", "-h", "--version"}, error);
  ASSERT_TRUE(cl) << error.message;
  EXPECT_EQ(cl->scale, 1);
  EXPECT_TRUE(cl->help);
  EXPECT_TRUE(cl->version);
  // The demo turns headless on by itself and leaves the script unset.
  cl = parseCommandLine({"--demo"}, error);
  ASSERT_TRUE(cl) << error.message;
  EXPECT_TRUE(cl->demo);
  EXPECT_TRUE(cl->headless);
  EXPECT_FALSE(cl->script);
  cl = parseCommandLine({}, error);
  ASSERT_TRUE(cl);
  EXPECT_FALSE(cl->verbose);
  EXPECT_FALSE(cl->demo);
  // Since 1 and 2 are the sole values accepted, 0 marks that no scale was given.
  EXPECT_EQ(cl->scale, 0);
}

// Holds both the refusal and the exact text, so rewording a message in the parser means changing
// its row here.
TEST(CommandLine, RefusesMistakesWithAMessage) {
  struct Case {
    std::vector<std::string> args;
    const char* message;
  };
  // An empty value counts as a missing one, in either form. A flag that takes no value is unknown
  // as a whole word when it has an equals sign. The screen wants two whole numbers around one
  // small x: 100 is below the range, and 99999999999 must be refused too, not wrapped into a
  // number that fits.
  const Case cases[] = {
      {{"--bogus"}, "unknown option '--bogus'"},
      {{"--defaults"}, "--defaults needs a value"},
      {{"--photos", ""}, "--photos needs a value"},
      {{"--scale", "3"}, "--scale takes 1 or 2, not '3'"},
      {{"--script", "x"}, "--script needs --headless"},
      {{"--scale=3"}, "--scale takes 1 or 2, not '3'"},
      {{"--scale="}, "--scale needs a value"},
      {{"--scale"}, "--scale needs a value"},
      {{"--photos="}, "--photos needs a value"},
      {{"--headless=yes"}, "unknown option '--headless=yes'"},
      {{"-x"}, "unknown option '-x'"},
      {{"--headless", "stray"}, "unknown option 'stray'"},
      {{"--demo", "--script", "x"}, "--demo runs its own script: --script is not for it"},
      {{"--screen"}, "--screen needs a value"},
      {{"--screen="}, "--screen needs a value"},
      {{"--screen", "360"}, "--screen takes WIDTHxHEIGHT in points, each from 160 to 4096, not '360'"},
      {{"--screen", "360x"}, "--screen takes WIDTHxHEIGHT in points, each from 160 to 4096, not '360x'"},
      {{"--screen", "x720"}, "--screen takes WIDTHxHEIGHT in points, each from 160 to 4096, not 'x720'"},
      {{"--screen", "360X720"}, "--screen takes WIDTHxHEIGHT in points, each from 160 to 4096, not '360X720'"},
      {{"--screen", "360x720x2"}, "--screen takes WIDTHxHEIGHT in points, each from 160 to 4096, not '360x720x2'"},
      {{"--screen", "-360x720"}, "--screen takes WIDTHxHEIGHT in points, each from 160 to 4096, not '-360x720'"},
      {{"--screen", "360.5x720"}, "--screen takes WIDTHxHEIGHT in points, each from 160 to 4096, not '360.5x720'"},
      {{"--screen", "100x720"}, "--screen takes WIDTHxHEIGHT in points, each from 160 to 4096, not '100x720'"},
      {{"--screen", "360x99999999999"}, "--screen takes WIDTHxHEIGHT in points, each from 160 to 4096, not '360x99999999999'"},
  };
  for (const auto& c : cases) {
    // A fresh error for each row, so a message left by the row before cannot make this one pass.
    CommandLineError error;
    EXPECT_FALSE(parseCommandLine(c.args, error)) << c.message;
    EXPECT_EQ(error.message, c.message);
  }
}

// A mistake is told in one line that points at --help, not with the whole help.
TEST(CommandLine, AMistakeIsOneLineWithTheHint) {
  CommandLineError error;
  ASSERT_FALSE(parseCommandLine({"--bogus"}, error));
  const std::string line = usageError(error);
  EXPECT_EQ(line, "pellimore: unknown option '--bogus' (pellimore --help lists the options)\n");
  // The first newline is also the last character, so the text is exactly one line.
  EXPECT_EQ(line.find('\n'), line.size() - 1);
}

// The help lists every flag the parser knows.
TEST(CommandLine, TheHelpListsEveryFlag) {
  // Flags with a value are searched together with their placeholder, so the help must also show
  // what kind of value follows.
  for (const char* flag : {"--demo", "--headless", "--script FILE", "--defaults PATH", "--resources DIR", "--contacts PATH",
                           "--photos DIR", "--screen WxH", "--scale N", "--fullscreen", "--verbose", "--help", "--version"})
    EXPECT_NE(usage().find(flag), std::string::npos) << flag;
}

}  // namespace
