// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Where a typed phone number comes from, as a phone shows it under an unknown caller: "Berlin" under
// "+49 30 1234567", "Deutschland" under a German mobile number on a German phone. The phone's region and
// language come from the locale; the placing is libphonenumber's offline geocoder, in a module of ours
// (pellimore_numbers) loaded on first use.
#include <filesystem>
#include <string>

#include "platform/core/Result.h"

namespace kit {

// Whether `text` is written as a phone number: digits (three at least) with the signs numbers are
// written with (+ - . / ( ) and spaces), and nothing else.
[[nodiscard]] bool looksLikePhoneNumber(const std::string& text);

// The phone's region (two letters, "DE"; "ZZ" when the locale names none) and language ("de"; "en" when
// none) from a locale name as the environment gives it ("de_DE.UTF-8").
struct PhoneLocale {
  std::string region = "ZZ", language = "en";
};
[[nodiscard]] PhoneLocale phoneLocale(const std::string& localeName);
// The same for this process: LC_ALL, else LC_TELEPHONE, else LANG.
[[nodiscard]] PhoneLocale environmentPhoneLocale();

// The city or country `number` comes from ("" when it is no number the geocoder places); an Error when
// the module cannot be used.
Result<std::string> numberOrigin(const std::string& number, const PhoneLocale& locale);
Result<std::string> numberOrigin(const std::string& number, const PhoneLocale& locale, const std::filesystem::path& module);
// Where the module is: pellimore_numbers in Bundle::moduleDirectory().
std::filesystem::path numbersModulePath();

}  // namespace kit
