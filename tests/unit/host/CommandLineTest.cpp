#include <gtest/gtest.h>

#include "host/CommandLine.h"

namespace {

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
  cl = parseCommandLine({"--scale", "2", "--fullscreen"}, error);
  ASSERT_TRUE(cl);
  EXPECT_EQ(cl->scale, 2);
  EXPECT_TRUE(cl->fullscreen);
}

TEST(CommandLine, RefusesMistakesWithAMessage) {
  struct Case {
    std::vector<std::string> args;
    const char* message;
  };
  const Case cases[] = {
      {{"--bogus"}, "unknown option '--bogus'"},
      {{"--defaults"}, "--defaults needs a value"},
      {{"--photos", ""}, "--photos needs a value"},
      {{"--scale", "3"}, "--scale takes 1 or 2, not '3'"},
      {{"--script", "x"}, "--script needs --headless"},
  };
  for (const auto& c : cases) {
    CommandLineError error;
    EXPECT_FALSE(parseCommandLine(c.args, error)) << c.message;
    EXPECT_EQ(error.message, c.message);
  }
}

}  // namespace
