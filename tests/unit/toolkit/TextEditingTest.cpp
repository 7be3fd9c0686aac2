// SPDX-License-Identifier: GPL-3.0-or-later
// What typing and pasting may put into a text field, where its caret may stand, and what the editing keys do.
#include <gtest/gtest.h>

#include <vector>

#include "platform/toolkit/TextEditing.h"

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

// Characters a person sees as one, each several code points.
const std::string kEAcute = "e\xCC\x81";                                   // e + combining acute
const std::string kFamily = "\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7";  // man ZWJ woman ZWJ girl
const std::string kHan = "\xE1\x84\x92\xE1\x85\xA1\xE1\x86\xAB";   // the syllable "han" as three conjoining jamo
const std::string kFlag = "\xF0\x9F\x87\xAC\xF0\x9F\x87\xA7";       // two regional indicators: one flag

TEST(WindowTextEditing, BackspaceAndDeleteTakeWholeCharacters) {
  using E = kit::TextEdit;
  const struct {
    const char* what;
    std::string text;
    std::size_t caret;
    std::string afterBackspace, afterDelete;
  } cases[] = {
      {"combining mark", "a" + kEAcute + "b", 1 + kEAcute.size(), "ab", "a" + kEAcute},
      {"combining mark, caret before it", "a" + kEAcute + "b", 1, kEAcute + "b", "ab"},
      {"emoji ZWJ sequence", "x" + kFamily, 1 + kFamily.size(), "x", "x" + kFamily},
      {"emoji ZWJ sequence, caret before it", "x" + kFamily + "y", 1, kFamily + "y", "xy"},
      {"Hangul jamo", kHan + "!", kHan.size(), "!", kHan},
      {"precomposed Hangul", "\xED\x95\x9C\xEA\xB8\x80", 3, "\xEA\xB8\x80", "\xED\x95\x9C"},  // 한글
      {"flag", kFlag + kFlag, kFlag.size(), kFlag, kFlag},
      {"at the start", "ab", 0, "ab", "b"},
      {"at the end", "ab", 2, "a", "ab"},
      {"empty", "", 0, "", ""},
  };
  for (const auto& c : cases) {
    E back{c.text, c.caret, c.caret};
    back.deleteBackward();
    EXPECT_EQ(back.text, c.afterBackspace) << c.what;
    E del{c.text, c.caret, c.caret};
    del.deleteForward();
    EXPECT_EQ(del.text, c.afterDelete) << c.what;
  }
  EXPECT_EQ(kit::withoutLastCharacter("Caf" + kEAcute), "Caf");
  EXPECT_EQ(kit::withoutLastCharacter("hi" + kFamily), "hi");
}

TEST(WindowTextEditing, TheCaretStepsOverWholeCharacters) {
  const std::string text = "a" + kEAcute + kFamily + kHan;
  std::vector<std::size_t> forward{0};
  for (std::size_t i = 0; i < text.size();) forward.push_back(i = kit::nextCaretPosition(text, i));
  const std::vector<std::size_t> stops{0, 1, 1 + kEAcute.size(), 1 + kEAcute.size() + kFamily.size(), text.size()};
  EXPECT_EQ(forward, stops);
  std::vector<std::size_t> backward{text.size()};
  for (std::size_t i = text.size(); i > 0;) backward.insert(backward.begin(), i = kit::previousCaretPosition(text, i));
  EXPECT_EQ(backward, stops);
  // Text set by code that is not UTF-8 still edits, a byte at a time.
  EXPECT_EQ(kit::nextCaretPosition("a\xFF" "b", 1), 2u);
}

TEST(WindowTextEditing, MovesAndSelections) {
  using M = kit::TextEdit::Move;
  const struct {
    const char* what;
    std::size_t caret, anchor;
    M move;
    bool shift;
    std::size_t caretAfter, anchorAfter;
  } cases[] = {
      // "Anna" + é (decomposed) + "x": positions 0 1 2 3 4 7 8
      {"left", 4, 4, M::Left, false, 3, 3},
      {"left over a combining mark", 7, 7, M::Left, false, 4, 4},
      {"right over a combining mark", 4, 4, M::Right, false, 7, 7},
      {"left at the start stays", 0, 0, M::Left, false, 0, 0},
      {"right at the end stays", 8, 8, M::Right, false, 8, 8},
      {"home", 3, 3, M::Home, false, 0, 0},
      {"end", 3, 3, M::End, false, 8, 8},
      {"shift+right selects", 0, 0, M::Right, true, 1, 0},
      {"shift+left shrinks", 2, 0, M::Left, true, 1, 0},
      {"shift+home selects to the start", 3, 3, M::Home, true, 0, 3},
      {"shift+end selects to the end", 3, 3, M::End, true, 8, 3},
      {"left collapses a selection to its start", 3, 1, M::Left, false, 1, 1},
      {"right collapses a selection to its end", 1, 3, M::Right, false, 3, 3},
      {"home drops a selection", 3, 1, M::Home, false, 0, 0},
  };
  for (const auto& c : cases) {
    kit::TextEdit e{"Anna" + kEAcute + "x", c.caret, c.anchor};
    e.move(c.move, c.shift);
    EXPECT_EQ(e.caret, c.caretAfter) << c.what;
    EXPECT_EQ(e.anchor, c.anchorAfter) << c.what;
  }
}

TEST(WindowTextEditing, TypingReplacesTheSelectionAndCutTakesIt) {
  kit::TextEdit e{"Anna", 1, 0};
  e.insert("E");
  EXPECT_EQ(e.text, "Enna");
  EXPECT_EQ(e.caret, 1u);
  EXPECT_FALSE(e.hasSelection());
  e.insert("\tx\n");
  EXPECT_EQ(e.text, "E x nna");
  e.selectAll();
  EXPECT_EQ(e.selectedText(), "E x nna");
  e.placeCaret(4, false);
  e.placeCaret(7, true);
  EXPECT_EQ(e.cut(), "nna");
  EXPECT_EQ(e.text, "E x ");
  EXPECT_EQ(e.caret, 4u);
  e.deleteBackward();
  e.placeCaret(0, true);
  e.deleteForward();  // the selection, whichever key
  EXPECT_EQ(e.text, "");
  // A combining mark typed after a letter joins it: the caret stays after the whole character.
  kit::TextEdit m{"e", 1, 1};
  m.insert("\xCC\x81");
  EXPECT_EQ(m.caret, 3u);
  // A caret placed inside a character goes to its start.
  kit::TextEdit f{kFamily, 0, 0};
  f.placeCaret(5, false);
  EXPECT_EQ(f.caret, 0u);
}

// A field holds at most kMaxFieldCharacters characters: what would pass them is cut, whatever is typed or
// pasted at once, and insert says so.
TEST(WindowTextEditing, AFieldHoldsAtMostItsLengthAndSaysWhenCut) {
  const std::string e = "\xC3\xA9";  // é: two bytes, one character
  std::string e300;
  for (int i = 0; i < 300; ++i) e300 += e;
  const struct {
    const char* what;
    kit::TextEdit before;
    std::string typed;
    std::size_t characters;  // after
    bool cut;
  } cases[] = {
      {"a name", {}, "Mum", 3, false},
      {"exactly the length", {}, std::string(256, 'a'), 256, false},
      {"past it", {}, std::string(300, 'a'), 256, true},
      {"two-byte characters past it", {}, e300, 256, true},
      {"into a full field", {std::string(256, 'a'), 256, 256}, "b", 256, true},
      {"replacing a selection", {std::string(256, 'a'), 0, 10}, "bbbbbbbbbbbb", 256, true},
      {"10 MB at once", {"Mum", 3, 3}, std::string(10u << 20, 'x'), 256, true},
  };
  for (const auto& c : cases) {
    kit::TextEdit edit = c.before;
    EXPECT_EQ(edit.insert(c.typed), c.cut) << c.what;
    std::size_t n = 0;
    for (const char ch : edit.text) n += (static_cast<unsigned char>(ch) & 0xC0) != 0x80;
    EXPECT_EQ(n, c.characters) << c.what;
    EXPECT_LE(edit.caret, edit.text.size()) << c.what;
  }
}

}  // namespace
