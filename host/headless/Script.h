// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The headless host's script language: one command a line, `#` starts a comment, a word with spaces is
// written in double quotes (with \" \\ and \n inside). Scripts only drive the app; they cannot run commands.
// Lines end in LF, CRLF or a lone CR (old Mac editors); a UTF-8 byte-order mark at the start is skipped.
#include <stdexcept>
#include <string>
#include <utility>
#include <string_view>
#include <vector>

#include "platform/core/Message.h"

namespace headless {

struct Command {
  int line = 0;
  std::string name;
  std::vector<std::string> args;
};

class ScriptError : public std::runtime_error {
 public:
  // what() is the English text; said() the same for a notice in the user's language.
  ScriptError(int line, const kit::Message& message) : std::runtime_error(message.english()), m_line(line), m_said(message) {}
  [[nodiscard]] int line() const { return m_line; }
  [[nodiscard]] const kit::Message& said() const { return m_said; }

 private:
  int m_line;
  kit::Message m_said;
};

// Splits a line into words; throws ScriptError for an unterminated quote or a bad escape.
std::vector<std::string> splitWords(std::string_view line, int lineNumber);

// Parses and checks a whole script: known commands with the right number of arguments, numbers that are numbers.
std::vector<Command> parseScript(std::string_view text);

// A non-negative decimal number of seconds, or a value for a slider; throws ScriptError.
double parseNumber(const std::string& word, int line, bool allowNegative);
long parseIndex(const std::string& word, int line);
// A time of day, "HH:MM" (`time`): the hour and the minute.
std::pair<int, int> parseClockTime(const std::string& word, int line);

}  // namespace headless
