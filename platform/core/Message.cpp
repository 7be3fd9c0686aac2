// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/core/Message.h"

#include "platform/core/Translation.h"

namespace kit {

Message Message::verbatim(std::string text) {
  Message m;
  m.m_pattern = std::move(text);
  return m;
}

std::string Message::english() const { return render(false); }
std::string Message::inUserLanguage() const { return render(true); }

std::string Message::render(bool translate) const {
  // Verbatim text never becomes a pattern for withValues, so a %s in a file's name stays as it is.
  if (!m_ours) return m_pattern;
  std::vector<std::string> values;
  values.reserve(m_values.size());
  // The language choice passes down: a nested Message is translated along with its sentence.
  for (const Message& v : m_values) values.push_back(v.render(translate));
  return withValues(translate ? catalogueText(m_pattern) : m_pattern, values);
}

}  // namespace kit
