// What typing and pasting may put into a text field, and what backspace takes out.
#include <gtest/gtest.h>

#include "platform/TextEditing.h"

namespace {

TEST(WindowTextEditing, TypedTextIsCleanedForAOneLineField) {
  const struct {
    std::string in, out;
  } cases[] = {
      {"Mum", "Mum"},
      {"Zo\xC3\xAB", "Zo\xC3\xAB"},                        // ë
      {"\xE2\x98\x8E Bob", "\xE2\x98\x8E Bob"},            // ☎
      {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},            // an emoji
      {"line\none\ttab", "line one tab"},
      {std::string("a\0b\x07\x7F" "c", 6), "abc"},         // control characters dropped
      {"bad \xC3 byte", "bad  byte"},                       // a lead byte without its continuation
      {"\xC0\xAF over", " over"},                           // an overlong slash
      {"\xED\xA0\x80 surrogate", " surrogate"},
      {"\xF4\x90\x80\x80 big", " big"},                    // past U+10FFFF
      {"\x80 stray", " stray"},
  };
  for (const auto& c : cases) EXPECT_EQ(kit::sanitizeTyped(c.in), c.out) << c.in;
}

TEST(WindowTextEditing, BackspaceTakesOneWholeCharacter) {
  EXPECT_EQ(kit::withoutLastCharacter("Mum"), "Mu");
  EXPECT_EQ(kit::withoutLastCharacter("Zo\xC3\xAB"), "Zo");
  EXPECT_EQ(kit::withoutLastCharacter("a\xF0\x9F\x98\x80"), "a");
  EXPECT_EQ(kit::withoutLastCharacter("x"), "");
  EXPECT_EQ(kit::withoutLastCharacter(""), "");
}

}  // namespace
