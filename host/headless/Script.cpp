// SPDX-License-Identifier: GPL-3.0-or-later
#include "host/headless/Script.h"

#include <charconv>
#include <cmath>
#include <map>

namespace headless {

namespace {

// "'tap' takes 1 argument, not 0", "'slide' takes 2 or 3 arguments, not 1"; the command's name is typed
// as it is in every language.
kit::Message wrongCount(const std::string& command, std::size_t least, std::size_t most, std::size_t given) {
  /* TRANSLATORS: %1$s is a command of the script (kept as typed), %2$s and %3$s numbers. */
  if (least == most && most == 1) return kit::Message("'%s' takes %s argument, not %s", command, least, given);
  /* TRANSLATORS: %1$s is a command of the script (kept as typed), %2$s and %3$s numbers. */
  if (least == most) return kit::Message("'%s' takes %s arguments, not %s", command, least, given);
  /* TRANSLATORS: %1$s is a command of the script (kept as typed), the others numbers. */
  if (most == 1) return kit::Message("'%s' takes %s or %s argument, not %s", command, least, most, given);
  /* TRANSLATORS: %1$s is a command of the script (kept as typed), the others numbers. */
  return kit::Message("'%s' takes %s or %s arguments, not %s", command, least, most, given);
}

}  // namespace

std::vector<std::string> splitWords(std::string_view line, int lineNumber) {
  std::vector<std::string> words;
  std::size_t i = 0;
  while (i < line.size()) {
    char c = line[i];
    if (c == ' ' || c == '\t' || c == '\r') {
      ++i;
      continue;
    }
    if (c == '#') break;
    std::string word;
    if (c == '"') {
      ++i;
      bool closed = false;
      while (i < line.size()) {
        char d = line[i++];
        if (d == '"') {
          closed = true;
          break;
        }
        if (d == '\\') {
          if (i >= line.size()) throw ScriptError(lineNumber, "a backslash at the end of the line");
          char e = line[i++];
          if (e == '"' || e == '\\') word += e;
          else if (e == 'n') word += '\n';
          /* TRANSLATORS: %s is the letter after the backslash; \", \\ and \n are typed as they are. */
          else throw ScriptError(lineNumber, kit::Message("unknown escape \\%s (use \\\", \\\\ or \\n)", std::string(1, e)));
        } else {
          word += d;
        }
      }
      if (!closed) throw ScriptError(lineNumber, "a quoted word is not closed");
      if (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r' && line[i] != '#')
        throw ScriptError(lineNumber, "a quoted word must be followed by a space");
    } else {
      while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') {
        if (line[i] == '"') throw ScriptError(lineNumber, "a quote inside a word");
        word += line[i++];
      }
    }
    words.push_back(std::move(word));
  }
  return words;
}

double parseNumber(const std::string& word, int line, bool allowNegative) {
  double v = 0;
  const char* begin = word.data();
  const char* end = word.data() + word.size();
  auto [ptr, ec] = std::from_chars(begin, end, v, std::chars_format::fixed);
  if (ec != std::errc() || ptr != end || !std::isfinite(v))
    /* TRANSLATORS: %s is a word of the script. */
    throw ScriptError(line, kit::Message("'%s' is not a number", word));
  /* TRANSLATORS: %s is a word of the script. */
  if (!allowNegative && v < 0) throw ScriptError(line, kit::Message("'%s' cannot be negative", word));
  return v;
}

long parseIndex(const std::string& word, int line) {
  long v = 0;
  auto [ptr, ec] = std::from_chars(word.data(), word.data() + word.size(), v);
  if (ec != std::errc() || ptr != word.data() + word.size()) throw ScriptError(line, kit::Message("'%s' is not a whole number", word));
  return v;
}

std::pair<int, int> parseClockTime(const std::string& word, int line) {
  int hour = -1, minute = -1;
  const auto colon = word.find(':');
  const auto whole = [](std::string_view part, int& out) {
    auto [ptr, ec] = std::from_chars(part.data(), part.data() + part.size(), out);
    return ec == std::errc() && ptr == part.data() + part.size() && part.size() <= 2 && !part.empty();
  };
  if (colon == std::string::npos || !whole(std::string_view(word).substr(0, colon), hour) ||
      !whole(std::string_view(word).substr(colon + 1), minute) || hour < 0 || hour > 23 || minute < 0 || minute > 59)
    /* TRANSLATORS: %s is a word of the script; HH:MM may be translated. */
    throw ScriptError(line, kit::Message("'%s' is not a time of day (HH:MM, 00:00 to 23:59)", word));
  return {hour, minute};
}

std::vector<Command> parseScript(std::string_view text) {
  struct Arity {
    std::size_t min, max;
  };
  static const std::map<std::string, Arity, std::less<>> kCommands{
      {"launch", {0, 0}}, {"quit", {0, 0}},      {"tap", {1, 1}},   {"send", {1, 1}},    {"type", {2, 2}},
      {"select", {2, 2}}, {"slide", {2, 2}},     {"alert", {1, 1}}, {"contact", {1, 2}}, {"photo", {1, 1}},
      {"cancel", {0, 0}}, {"proximity", {1, 1}}, {"wait", {1, 1}},  {"dump", {0, 0}},    {"snapshot", {1, 2}},
      {"read", {1, 1}},   {"opener", {1, 1}},  {"store", {1, 1}},  {"language", {1, 1}}, {"statusbar", {1, 1}},
      {"battery", {1, 2}}, {"time", {1, 1}}, {"where", {1, 1}},
  };
  std::vector<Command> out;
  int lineNumber = 0;
  constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
  if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
  std::size_t pos = 0;
  while (pos <= text.size()) {
    const auto end = text.find_first_of("\r\n", pos);
    std::string_view line = text.substr(pos, end == std::string_view::npos ? std::string_view::npos : end - pos);
    ++lineNumber;
    auto words = splitWords(line, lineNumber);
    if (!words.empty()) {
      auto it = kCommands.find(words[0]);
      /* TRANSLATORS: %s is the first word of a script's line. */
      if (it == kCommands.end()) throw ScriptError(lineNumber, kit::Message("unknown command '%s'", words[0]));
      std::size_t n = words.size() - 1;
      if (n < it->second.min || n > it->second.max)
        throw ScriptError(lineNumber, wrongCount(words[0], it->second.min, it->second.max, n));
      Command c{lineNumber, words[0], {words.begin() + 1, words.end()}};
      if (c.name == "wait") parseNumber(c.args[0], lineNumber, false);
      if (c.name == "slide") parseNumber(c.args[1], lineNumber, true);
      if (c.name == "select") parseIndex(c.args[1], lineNumber);
      // One word is the contact's place in the list; two are a first and a last name.
      if (c.name == "contact" && c.args.size() == 1) parseIndex(c.args[0], lineNumber);
      if (c.name == "proximity" && c.args[0] != "near" && c.args[0] != "far")
        throw ScriptError(lineNumber, "proximity takes near or far");
      if (c.name == "opener" && c.args[0] != "missing" && c.args[0] != "installed" && c.args[0] != "web-only")
        throw ScriptError(lineNumber, "opener takes missing, installed or web-only");
      if (c.name == "language" && (c.args[0].empty() || c.args[0].find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ_@") != std::string::npos))
        throw ScriptError(lineNumber, "language takes a language code such as de or pt_BR");
      if (c.name == "store" && c.args[0] != "scratch") throw ScriptError(lineNumber, "store takes scratch");
      if (c.name == "statusbar" && c.args[0] != "shown" && c.args[0] != "hidden")
        throw ScriptError(lineNumber, "statusbar takes shown or hidden");
      if (c.name == "battery" && !(c.args.size() == 1 && c.args[0] == "none")) {
        const double level = parseNumber(c.args[0], lineNumber, false);
        /* TRANSLATORS: %s is the level given. */
        if (level > 100) throw ScriptError(lineNumber, kit::Message("a battery's level runs from 0 to 100, not %s", c.args[0]));
        if (c.args.size() == 2 && c.args[1] != "charging") throw ScriptError(lineNumber, "battery takes none, or a level and charging");
      }
      if (c.name == "time") parseClockTime(c.args[0], lineNumber);
      if (c.name == "snapshot" && c.args.size() == 2) {
        const double scale = parseNumber(c.args[1], lineNumber, false);
        /* TRANSLATORS: %s is the scale given. */
        if (!(scale >= 1 && scale <= 4)) throw ScriptError(lineNumber, kit::Message("a snapshot's scale runs from 1 to 4, not %s", c.args[1]));
      }
      out.push_back(std::move(c));
    }
    if (end == std::string_view::npos) break;
    // CRLF is one line end; a lone CR or LF is one too.
    pos = end + (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n' ? 2 : 1);
  }
  return out;
}

}  // namespace headless
