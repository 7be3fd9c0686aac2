// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Numbers in text and printf-style formatting, as the phone platform's string class does them:
// leading white space skipped, the leading number read, 0 when there is none. Never locale-dependent.
#include <initializer_list>
#include <string>
#include <string_view>
#include <variant>

namespace kit {

// The leading decimal integer of the text, clamped to the int range; 0 when the text has none.
int intValue(std::string_view text);

// The leading decimal floating-point number of the text; 0 when the text has none.
float floatValue(std::string_view text);

using FormatArg = std::variant<double, long long, std::string>;

// printf-style formatting (by libfmt's printf) for %d/%i/%ld, %f/%e/%g with flags, width and precision,
// %@ and %s (text), %%. An argument of the wrong kind or a missing one is formatted as the platform does
// with nothing: 0 or "(null)".
std::string stringWithFormat(std::string_view format, std::initializer_list<FormatArg> args);

}  // namespace kit
