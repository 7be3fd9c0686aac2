// SPDX-License-Identifier: GPL-3.0-or-later
// A notice's words and values: put together in English and in the catalogue's language, a value never
// read as a pattern, a translation free to reorder the values; and the set-up of the language leaves the
// numbers' locale alone.
#include <gtest/gtest.h>
#include <locale.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/core/Message.h"
#include "platform/core/Translation.h"

namespace {

TEST(Message, PutsItsValuesInPlace) {
  struct Case {
    const char* what;
    kit::Message message;
    std::string english;
  } cases[] = {
      {"no values", kit::Message("out of memory"), "out of memory"},
      {"a name and a reason", kit::Message("could not read the image %s: %s", "a.png", "not a PNG"),
       "could not read the image a.png: not a PNG"},
      {"a number", kit::Message("the pasted text was cut: a field holds at most %s characters", 160),
       "the pasted text was cut: a field holds at most 160 characters"},
      {"a value that looks like a pattern stays as it is", kit::Message("no sound: %s", "100%s %1$s %%"), "no sound: 100%s %1$s %%"},
      {"a message within a message", kit::Message("the settings store %s %s; running without saving", "/s", kit::Message("cannot be read (%s)", "EIO")),
       "the settings store /s cannot be read (EIO); running without saving"},
      {"words composed elsewhere", kit::Message::verbatim("line 3: 50%"), "line 3: 50%"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.message.english(), c.english) << c.what;
}

TEST(Message, ATranslationMayReorderTheValues) {
  const std::vector<std::string> values = {"/home/a/defaults.sqlite3", "disk full"};
  EXPECT_EQ(kit::withValues("%s: %s", values), "/home/a/defaults.sqlite3: disk full");
  EXPECT_EQ(kit::withValues("%2$s (%1$s)", values), "disk full (/home/a/defaults.sqlite3)");
  EXPECT_EQ(kit::withValues("100 %% of %s", values), "100 % of /home/a/defaults.sqlite3");
}

class MessageInALanguage : public testing::Test {
 protected:
  void TearDown() override { kit::useLanguage(""); }
};

TEST_F(MessageInALanguage, IsTranslatedWithItsValuesAndStaysEnglishAsARecord) {
  kit::useLanguage("de");
  const kit::Message notice("the settings store %s %s; running without saving", "/tmp/d.sqlite3",
                            kit::Message("cannot be read (%s)", "Eingabe-/Ausgabefehler"));
  EXPECT_EQ(notice.inUserLanguage(),
            "der Einstellungsspeicher /tmp/d.sqlite3 kann nicht gelesen werden (Eingabe-/Ausgabefehler); es wird ohne Speichern weitergemacht");
  EXPECT_EQ(notice.english(), "the settings store /tmp/d.sqlite3 cannot be read (Eingabe-/Ausgabefehler); running without saving");
  // A translation that puts the values in another order.
  const kit::Message odd("its %s %s is %s, which is not followed", kit::Message("write-ahead log"), "/tmp/d.sqlite3-wal",
                         kit::Message("a symbolic link"));
  EXPECT_EQ(odd.inUserLanguage(), "die zugehörige Datei /tmp/d.sqlite3-wal (Write-Ahead-Log) ist ein symbolischer Link und wird nicht verfolgt");
  // A verbatim value is never looked up, even where the catalogue holds the same words.
  EXPECT_EQ(kit::Message("no sound: %s", "was damaged").inUserLanguage(), "kein Ton: was damaged");
}

// Choosing the language sets the messages' locale only: a number is written and read with a point, as
// the store, the script and the trace need, in every language.
TEST(MessageLocale, TheNumbersStayInTheCLocale) {
  const char* before = std::getenv("LANG");
  const std::string kept = before ? before : "";
  ::setenv("LANG", "de_DE.UTF-8", 1);
  kit::startTranslations(kit::defaultLocaleDir());
  EXPECT_STREQ(::setlocale(LC_NUMERIC, nullptr), "C");
  EXPECT_EQ(std::to_string(1.5), "1.500000");
  EXPECT_EQ(std::strtod("2.5", nullptr), 2.5);
  if (before) ::setenv("LANG", kept.c_str(), 1);
  else ::unsetenv("LANG");
  kit::useLanguage("");
}

}  // namespace
