// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/core/Translation.h"

#include <libintl.h>
#include <locale.h>

#include <cstdlib>
#include <cstring>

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

}  // namespace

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
  return ::dgettext(kDomain, id.c_str());
}

}  // namespace kit
