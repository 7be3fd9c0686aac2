// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/core/Translation.h"

#include <libintl.h>
#include <locale.h>

#include <cstdlib>
#include <cstring>
#include <optional>
#include <vector>

#include "platform/core/Bundle.h"

namespace kit {

namespace {

constexpr const char* kDomain = "pellimore";

bool isPlainC(const char* locale) {
  return !locale || !*locale || std::strcmp(locale, "C") == 0 || std::strcmp(locale, "POSIX") == 0;
}

// The first of LC_ALL, LC_MESSAGES and LANG that is set, as setlocale reads them.
std::string askedLocale() {
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"})
    if (const char* value = std::getenv(name); value && *value) return value;
  return {};
}

// gettext reads LANGUAGE only where the messages locale is not C, and a locale that is not installed
// leaves it C: C.UTF-8 (always there with glibc) stands in, and the language asked for by LANG or
// LC_MESSAGES is named in LANGUAGE when that is empty, so it still applies.
void chooseMessagesLocale() {
  const char* set = ::setlocale(LC_MESSAGES, "");
  if (!isPlainC(set)) return;
  const std::string asked = askedLocale();
  const char* language = std::getenv("LANGUAGE");
  if ((!language || !*language) && !asked.empty() && !isPlainC(asked.c_str())) {
    // "de_DE.UTF-8@euro" names the language "de_DE".
    ::setenv("LANGUAGE", asked.substr(0, asked.find_first_of(".@")).c_str(), 1);
    language = std::getenv("LANGUAGE");
  }
  if (language && *language) ::setlocale(LC_MESSAGES, "C.UTF-8");
}

// Texts the code composes from words of ours and a value (a time, a name, a count): the catalogue holds
// each as a pattern with %s where a value goes (a translation may take them in another order as %1$s,
// %2$s), and a shown text that fits a pattern is translated as the pattern with its values put back.
constexpr const char* kComposed[] = {
    N_("Rings at %s"),
    N_("The call from %s due at %s did not ring: the app was closed."),
    N_("%s calls did not ring while the app was closed: %s."),
    N_("Look for Pellimore in your software centre, or visit %s."),
};
// One missed call of a list ("Anna at 14:32"), within the line above.
constexpr const char* kMissedCallItem = N_("%s at %s");

// The values of `text` where it fits `pattern` (each %s one value of at least one character, the words
// between them matched from the left); none when it does not fit.
std::optional<std::vector<std::string>> fit(std::string_view text, std::string_view pattern) {
  std::vector<std::string_view> words;
  for (std::size_t from = 0;;) {
    const std::size_t at = pattern.find("%s", from);
    words.push_back(pattern.substr(from, at == std::string_view::npos ? std::string_view::npos : at - from));
    if (at == std::string_view::npos) break;
    from = at + 2;
  }
  if (words.size() < 2 || !text.starts_with(words.front()) || !text.ends_with(words.back()) ||
      text.size() < words.front().size() + words.back().size())
    return std::nullopt;
  std::string_view rest = text.substr(words.front().size(), text.size() - words.front().size() - words.back().size());
  std::vector<std::string> values;
  for (std::size_t i = 1; i + 1 < words.size(); ++i) {
    const std::size_t at = rest.find(words[i], 1);
    if (at == std::string_view::npos) return std::nullopt;
    values.emplace_back(rest.substr(0, at));
    rest.remove_prefix(at + words[i].size());
  }
  if (rest.empty()) return std::nullopt;
  values.emplace_back(rest);
  return values;
}

std::string exact(const std::string& id) { return ::dgettext(kDomain, id.c_str()); }

// A list of missed calls, each "NAME at TIME", translated item by item.
std::string missedCallItems(const std::string& list) {
  std::string out;
  for (std::size_t from = 0; from <= list.size();) {
    const std::size_t comma = list.find(", ", from);
    const std::string item = list.substr(from, comma == std::string::npos ? std::string::npos : comma - from);
    const auto values = fit(item, kMissedCallItem);
    out += values ? withValues(exact(kMissedCallItem), *values) : item;
    if (comma == std::string::npos) break;
    out += ", ";
    from = comma + 2;
  }
  return out;
}

}  // namespace

std::string withValues(std::string_view pattern, const std::vector<std::string>& values) {
  std::string out;
  std::size_t next = 0;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    const char c = pattern[i];
    const char after = i + 1 < pattern.size() ? pattern[i + 1] : '\0';
    if (c == '%' && after == 's') {
      if (next < values.size()) out += values[next++];
      ++i;
    } else if (c == '%' && after == '%') {
      out += '%';
      ++i;
    } else if (c == '%' && i + 3 < pattern.size() && after >= '1' && after <= '9' && pattern[i + 2] == '$' &&
               pattern[i + 3] == 's') {
      const auto index = static_cast<std::size_t>(after - '1');
      if (index < values.size()) out += values[index];
      i += 3;
    } else {
      out += c;
    }
  }
  return out;
}

std::string catalogueText(std::string_view id) {
  if (id.empty()) return {};
  return exact(std::string(id));
}

std::filesystem::path defaultLocaleDir() { return Bundle::defaultResourceDirectory().parent_path() / "locale"; }

void startTranslations(const std::filesystem::path& localeDir) {
  chooseMessagesLocale();
  ::bindtextdomain(kDomain, localeDir.c_str());
  ::bind_textdomain_codeset(kDomain, "UTF-8");
}

void useLanguage(const std::string& language, const std::filesystem::path& localeDir) {
  if (language.empty()) ::unsetenv("LANGUAGE");
  else ::setenv("LANGUAGE", language.c_str(), 1);
  const char* now = ::setlocale(LC_MESSAGES, nullptr);
  if (!language.empty() && isPlainC(now)) ::setlocale(LC_MESSAGES, "C.UTF-8");
  // A new domain setting tells gettext that the language changed: what it found before is forgotten.
  ::textdomain(::textdomain(nullptr));
  ::bindtextdomain(kDomain, localeDir.c_str());
  ::bind_textdomain_codeset(kDomain, "UTF-8");
}

std::string translated(std::string_view text) {
  if (text.empty()) return {};  // gettext("") is the catalogue's header
  const std::string id(text);
  const char* found = ::dgettext(kDomain, id.c_str());
  if (found != id.c_str() && id != found) return found;
  for (const char* pattern : kComposed) {
    auto values = fit(text, pattern);
    if (!values) continue;
    const std::string translation = exact(pattern);
    if (translation == pattern) return id;  // English, or a language without it
    if (std::string_view(pattern).starts_with("%s calls")) values->back() = missedCallItems(values->back());
    return withValues(translation, *values);
  }
  return id;
}

}  // namespace kit
