// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/toolkit/TextEditing.h"

#include <pango/pango.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <vector>

namespace kit {

namespace {

// The length of the valid UTF-8 sequence at the start of `s`, or 0 when it is not one.
std::size_t sequenceLength(std::string_view s) {
  const auto b0 = static_cast<unsigned char>(s[0]);
  std::size_t n;
  std::uint32_t cp;
  if (b0 < 0x80) return 1;
  if (b0 >= 0xC2 && b0 <= 0xDF) n = 2, cp = b0 & 0x1F;
  else if (b0 >= 0xE0 && b0 <= 0xEF) n = 3, cp = b0 & 0x0F;
  else if (b0 >= 0xF0 && b0 <= 0xF4) n = 4, cp = b0 & 0x07;
  else return 0;
  if (s.size() < n) return 0;
  for (std::size_t i = 1; i < n; ++i) {
    const auto b = static_cast<unsigned char>(s[i]);
    if ((b & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (b & 0x3F);
  }
  // No overlong forms, no surrogates, nothing past U+10FFFF.
  if ((n == 3 && cp < 0x800) || (n == 4 && (cp < 0x10000 || cp > 0x10FFFF)) || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return n;
}

// Byte offsets where a caret may stand, 0 and the end included. Pango's cursor positions follow the
// grapheme cluster rules: a base letter with its combining marks, an emoji ZWJ sequence, a Hangul
// syllable made of jamo are each one character.
std::vector<std::size_t> caretPositions(std::string_view text) {
  std::vector<std::size_t> stops;
  if (!g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr)) {
    // Pango reads valid UTF-8 only; text set by code that is not gets a stop at every byte.
    for (std::size_t i = 0; i <= text.size(); ++i) stops.push_back(i);
    return stops;
  }
  const std::string_view valid = text;
  const glong chars = g_utf8_strlen(valid.data(), static_cast<gssize>(valid.size()));
  std::vector<PangoLogAttr> attrs(static_cast<std::size_t>(chars) + 1);
  pango_get_log_attrs(valid.data(), static_cast<int>(valid.size()), -1, pango_language_get_default(), attrs.data(),
                      static_cast<int>(attrs.size()));
  std::size_t offset = 0;
  for (glong i = 0; i <= chars; ++i) {
    if (attrs[static_cast<std::size_t>(i)].is_cursor_position || i == 0 || i == chars) stops.push_back(offset);
    if (i < chars) offset += sequenceLength(valid.substr(offset));
  }
  return stops;
}

}  // namespace

std::string sanitizeTyped(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  while (!text.empty()) {
    const std::size_t n = sequenceLength(text);
    if (n == 0) {
      text.remove_prefix(1);  // a stray byte: dropped
      continue;
    }
    if (n == 1) {
      const char c = text[0];
      if (c == '\n' || c == '\r' || c == '\t') out += ' ';
      else if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7F) out += c;
    } else {
      out.append(text.substr(0, n));
    }
    text.remove_prefix(n);
  }
  return out;
}

std::size_t previousCaretPosition(std::string_view text, std::size_t index) {
  index = std::min(index, text.size());
  if (index == 0) return 0;
  const std::vector<std::size_t> stops = caretPositions(text);
  auto it = std::lower_bound(stops.begin(), stops.end(), index);
  return it == stops.begin() ? 0 : *std::prev(it);
}

std::size_t nextCaretPosition(std::string_view text, std::size_t index) {
  if (index >= text.size()) return text.size();
  const std::vector<std::size_t> stops = caretPositions(text);
  auto it = std::upper_bound(stops.begin(), stops.end(), index);
  return it == stops.end() ? text.size() : *it;
}

std::string withoutLastCharacter(std::string text) {
  text.erase(previousCaretPosition(text, text.size()));
  return text;
}

std::string TextEdit::selectedText() const { return text.substr(selectionStart(), selectionEnd() - selectionStart()); }

void TextEdit::move(Move how, bool extend) {
  std::size_t to = caret;
  switch (how) {
    case Move::Left:
      to = hasSelection() && !extend ? selectionStart() : previousCaretPosition(text, caret);
      break;
    case Move::Right:
      to = hasSelection() && !extend ? selectionEnd() : nextCaretPosition(text, caret);
      break;
    case Move::Home: to = 0; break;
    case Move::End: to = text.size(); break;
  }
  caret = to;
  if (!extend) anchor = caret;
}

void TextEdit::placeCaret(std::size_t index, bool extend) {
  index = std::min(index, text.size());
  const std::vector<std::size_t> stops = caretPositions(text);
  auto it = std::upper_bound(stops.begin(), stops.end(), index);
  caret = it == stops.begin() ? 0 : *std::prev(it);
  if (!extend) anchor = caret;
}

void TextEdit::selectAll() {
  anchor = 0;
  caret = text.size();
}

namespace {

std::size_t codePoints(std::string_view utf8) {
  std::size_t n = 0;
  for (const char c : utf8) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return n;
}

// The bytes of `utf8`'s first `count` code points.
std::size_t prefixBytes(std::string_view utf8, std::size_t count) {
  std::size_t at = 0;
  for (std::size_t seen = 0; at < utf8.size(); ++at) {
    if ((static_cast<unsigned char>(utf8[at]) & 0xC0) != 0x80 && seen++ == count) break;
  }
  return at;
}

}  // namespace

bool TextEdit::insert(std::string_view typed) {
  const std::size_t start = selectionStart();
  const std::size_t kept = codePoints(text) - codePoints(std::string_view(text).substr(start, selectionEnd() - start));
  const std::size_t room = kept < kMaxFieldCharacters ? kMaxFieldCharacters - kept : 0;
  // Only what could fit is cleaned (four bytes a character at most, and some to spare for what the
  // cleaning drops): a paste of megabytes costs what a name does.
  const std::size_t looked = std::min(typed.size(), room * 4 + 64);
  std::string clean = sanitizeTyped(typed.substr(0, looked));
  bool cut = looked < typed.size();
  if (const std::size_t fits = prefixBytes(clean, room); fits < clean.size()) {
    clean.resize(fits);
    cut = true;
  }
  text.replace(start, selectionEnd() - start, clean);
  caret = anchor = start + clean.size();
  // What was typed may join the character before it (a combining mark): keep the caret on a boundary.
  placeCaret(caret, false);
  return cut;
}

void TextEdit::deleteBackward() {
  if (!hasSelection()) anchor = previousCaretPosition(text, caret);
  cut();
}

void TextEdit::deleteForward() {
  if (!hasSelection()) anchor = nextCaretPosition(text, caret);
  cut();
}

std::string TextEdit::cut() {
  std::string taken = selectedText();
  const std::size_t start = selectionStart();
  text.erase(start, taken.size());
  caret = anchor = start;
  return taken;
}

}  // namespace kit
