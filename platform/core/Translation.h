// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The app's words in the user's language, through gettext (the catalogue "pellimore" under
// share/locale beside the program's folder: /usr/share/locale when installed). The language follows
// LANGUAGE, then LC_ALL, LC_MESSAGES and LANG, as every desktop program's does.
//
// Texts are translated where they are shown (drawn, or printed by --help), never in the model: a label
// keeps the text the interface file or the code gave it, which the trace reports and operations compare.
// A text the catalogue does not hold is shown as it is: the fixed English texts (the alerts, the delays,
// the ringtones' names, "Unknow") are kept out of the catalogue, so they read the same in every language.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace kit {

// Marks a text for the catalogue's extraction without translating it here.
#ifndef N_
#define N_(text) text
#endif

// Picks the language from the environment and opens the catalogue in `localeDir` (the folder holding
// LANG/LC_MESSAGES/pellimore.mo). Where the locale itself is not installed, or is C, the language named
// still applies (the catalogue needs no locale of its own).
void startTranslations(const std::filesystem::path& localeDir);
// The folder of the catalogues beside the program: share/locale next to its share/pellimore.
std::filesystem::path defaultLocaleDir();
// Switches to `language` ("de", "pt_BR"; empty: English) for the rest of the run: tests and the
// headless host's `language` command.
void useLanguage(const std::string& language, const std::filesystem::path& localeDir = defaultLocaleDir());

// `text` in the user's language; `text` itself when the catalogue has no translation (and for "").
std::string translated(std::string_view text);

// The catalogue's own translation of `id`, without fitting it to a pattern; `id` itself without one.
std::string catalogueText(std::string_view id);
// `pattern` (English or translated) with `values` put in: each %s takes the next value, %1$s, %2$s the
// one of that place, %% is a %.
std::string withValues(std::string_view pattern, const std::vector<std::string>& values);

}  // namespace kit
