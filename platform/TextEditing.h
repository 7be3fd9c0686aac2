#pragma once
// The keyboard's part of editing a text field: what typed or pasted text may add, and what backspace takes.
#include <string>
#include <string_view>

namespace kit {

// Typed or pasted text as a one-line field takes it: valid UTF-8 only, line breaks and tabs as spaces,
// other control characters dropped.
std::string sanitizeTyped(std::string_view text);

// `text` without its last character (a whole UTF-8 sequence); empty text stays empty.
std::string withoutLastCharacter(std::string text);

}  // namespace kit
