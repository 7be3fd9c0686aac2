// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A sentence for the user that is made of words of ours and values (a file's name, a line number, a
// library's reason): the English pattern, with %s where each value goes, and the values. It is kept
// apart until it is shown, so that the same notice reads in the user's language on standard error and
// in English where it is a record (the trace, the journal).
//
// The pattern is a catalogue text: tools/update-po extracts the first argument of every Message(...)
// (and of logNotice, logNoticeQuietly, logDetail), with a "TRANSLATORS:" comment just before it. A
// translation may take the values in another order as %1$s, %2$s. A value is put in as it is (a name, a
// number, the system's words), or is a Message itself, translated in turn ("cannot be read (%s)").
#include <concepts>
#include <string>
#include <string_view>
#include <vector>

namespace kit {

class Message {
 public:
  Message() = default;
  // A text of ours without values ("out of memory").
  Message(const char* pattern) : m_pattern(pattern), m_ours(true) {}  // NOLINT: a literal stands for its message
  // A pattern of ours and its values, one for each %s.
  template <class... Values>
    requires(sizeof...(Values) > 0)
  Message(const char* pattern, const Values&... values);

  // A text composed elsewhere (an error's words, the system's): shown as it is in every language.
  static Message verbatim(std::string text);

  [[nodiscard]] std::string english() const;
  [[nodiscard]] std::string inUserLanguage() const;
  [[nodiscard]] bool empty() const { return m_pattern.empty(); }
  bool operator==(const Message&) const = default;

 private:
  static Message valueOf(const Message& m) { return m; }
  static Message valueOf(std::string_view text) { return verbatim(std::string(text)); }
  static Message valueOf(const char* text) { return verbatim(text ? text : ""); }
  template <std::integral N>
  static Message valueOf(N n) { return verbatim(std::to_string(n)); }
  [[nodiscard]] std::string render(bool translate) const;

  std::string m_pattern;
  std::vector<Message> m_values;
  bool m_ours = false;  // the pattern is a catalogue text (else it is shown verbatim)
};

template <class... Values>
  requires(sizeof...(Values) > 0)
Message::Message(const char* pattern, const Values&... values) : m_pattern(pattern), m_values{valueOf(values)...}, m_ours(true) {}

}  // namespace kit
