// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The keyboard's part of editing a text field: what typed or pasted text may add, where the caret may
// stand (between whole characters: grapheme clusters as Pango finds them), and the edits themselves.
#include <cstddef>
#include <string>
#include <string_view>

namespace kit {

// Typed or pasted text as a one-line field takes it: valid UTF-8 only, line breaks and tabs as spaces,
// other control characters dropped.
std::string sanitizeTyped(std::string_view text);

// `text` without its last character (a whole grapheme cluster); empty text stays empty.
std::string withoutLastCharacter(std::string text);

// The caret positions (byte offsets) next to `index` in `text`: the start of the character before it
// and the end of the character after it. At the text's ends they stay where they are.
std::size_t previousCaretPosition(std::string_view text, std::size_t index);
std::size_t nextCaretPosition(std::string_view text, std::size_t index);

// The most characters (code points) a one-line field holds: a name or a number, and a bound on what one
// key or paste costs the caret and the layout.
inline constexpr std::size_t kMaxFieldCharacters = 256;

// A one-line field's text with its caret and the other end of its selection (byte offsets on caret
// positions). The selection is the text between them; caret == anchor is no selection.
struct TextEdit {
  std::string text;
  std::size_t caret = 0;
  std::size_t anchor = 0;

  enum class Move { Left, Right, Home, End };

  [[nodiscard]] bool hasSelection() const { return caret != anchor; }
  [[nodiscard]] std::size_t selectionStart() const { return caret < anchor ? caret : anchor; }
  [[nodiscard]] std::size_t selectionEnd() const { return caret < anchor ? anchor : caret; }
  [[nodiscard]] std::string selectedText() const;

  // Moves the caret; `extend` (Shift held) keeps the anchor and so grows or shrinks the selection.
  // Without it, Left and Right over a selection collapse it to its start or its end.
  void move(Move how, bool extend);
  // Puts the caret at `index` (brought to a caret position at or before it), extending or not.
  void placeCaret(std::size_t index, bool extend);
  void selectAll();
  // Replaces the selection (or inserts at the caret) with `typed`, cleaned as typing is, and cut where the
  // text would pass kMaxFieldCharacters. True when some of it was cut.
  bool insert(std::string_view typed);
  // Backspace and Delete: the selection, else the whole character before (after) the caret.
  void deleteBackward();
  void deleteForward();
  // Takes the selection out and returns it.
  std::string cut();
};

}  // namespace kit
