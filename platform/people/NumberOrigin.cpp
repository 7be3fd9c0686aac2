// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/people/NumberOrigin.h"

#include <dlfcn.h>

#include <cstdlib>
#include <map>
#include <mutex>

#include "platform/core/Bundle.h"
#include "platform/people/numbers/NumbersModule.h"

namespace kit {

// Tells whether a text is written as a phone number, derives a region and language from a locale
// name, and asks a module loaded at run time where a number comes from. numberOrigin() gets the
// module's entry point from openNumbersModule() and passes it the number with both halves of a
// PhoneLocale. It does not run looksLikePhoneNumber() itself. The state kept between calls is the
// table of opened modules, guarded by a mutex.
bool looksLikePhoneNumber(const std::string& text) {
  int digits = 0;
  for (const char c : text) {
    if (c >= '0' && c <= '9') ++digits;
    else if (c != '+' && c != '-' && c != '.' && c != '/' && c != '(' && c != ')' && c != ' ') return false;
  }
  // Signs do not count: "+49 30" passes with four digits, "+1-2" fails with two, and so does an
  // empty text.
  return digits >= 3;
}

PhoneLocale phoneLocale(const std::string& name) {
  PhoneLocale l;
  // language[_TERRITORY][.codeset][@modifier]
  const std::string bare = name.substr(0, name.find_first_of(".@"));
  // Without an underscore this is npos, and the substr below then takes the whole name as the
  // language.
  const auto underscore = bare.find('_');
  const std::string language = bare.substr(0, underscore);
  auto letters = [](const std::string& s, std::size_t least, std::size_t most) {
    if (s.size() < least || s.size() > most) return false;
    for (const char c : s)
      if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))) return false;
    return true;
  };
  if (letters(language, 2, 3) && bare != "C" && bare != "POSIX") {
    l.language.clear();
    // Setting bit 0x20 lowercases an ASCII letter ('D' 0x44 becomes 'd' 0x64); it is right only
    // because letters() has ruled out everything else.
    for (const char c : language) l.language += char(c | 0x20);
  }
  if (underscore != std::string::npos) {
    const std::string region = bare.substr(underscore + 1);
    // A region that is not two letters keeps "ZZ": "es_419" gives language "es" and region "ZZ".
    if (letters(region, 2, 2)) l.region = {char(region[0] & ~0x20), char(region[1] & ~0x20)};
  }
  return l;
}

PhoneLocale environmentPhoneLocale() {
  // The first variable that is set and not empty decides alone: with LC_ALL=C the result is "ZZ"
  // and "en", even if LANG names a country.
  for (const char* variable : {"LC_ALL", "LC_TELEPHONE", "LANG"})
    if (const char* v = std::getenv(variable); v && *v) return phoneLocale(v);
  return {};
}

namespace {

struct NumbersReader {
  pellimore_numbers_origin_fn origin = nullptr;
};

// Opened once a process and kept: ICU and protobuf are not made to be unloaded.
Result<NumbersReader> openNumbersModule(const std::filesystem::path& module) {
  static std::mutex mutex;
  static std::map<std::filesystem::path, Result<NumbersReader>> opened;
  // Held through the dlopen below, so threads that ask at the same time wait for one opening
  // instead of each starting their own.
  std::lock_guard lock(mutex);
  if (auto it = opened.find(module); it != opened.end()) return it->second;
  auto open = [&]() -> Result<NumbersReader> {
    void* handle = dlopen(module.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    if (!handle) {
      const char* why = dlerror();
      return fail("cannot load the phone-numbers module " + module.string() + ": " + (why ? why : "unknown error"));
    }
    auto version = reinterpret_cast<pellimore_numbers_abi_version_fn>(dlsym(handle, PELLIMORE_NUMBERS_ABI_VERSION_SYMBOL));
    auto origin = reinterpret_cast<pellimore_numbers_origin_fn>(dlsym(handle, PELLIMORE_NUMBERS_ORIGIN_SYMBOL));
    // The order matters: version() is called only once both symbols are known to be found.
    if (!version || !origin || version() != PELLIMORE_NUMBERS_ABI_VERSION) {
      dlclose(handle);
      return fail("the phone-numbers module " + module.string() + " is not one this build can use");
    }
    return NumbersReader{origin};
  };
  // A module that cannot be opened is not tried again.
  return opened.emplace(module, open()).first->second;
}

}  // namespace

std::filesystem::path numbersModulePath() {
  return Bundle::moduleDirectory() / (std::string("pellimore_numbers") + PELLIMORE_MODULE_SUFFIX);
}

Result<std::string> numberOrigin(const std::string& number, const PhoneLocale& locale) {
  return numberOrigin(number, locale, numbersModulePath());
}

Result<std::string> numberOrigin(const std::string& number, const PhoneLocale& locale, const std::filesystem::path& module) {
  const auto reader = openNumbersModule(module);
  if (!reader) return fail(reader.error());
  char out[256];
  // The returned count sets the string's length, so a count of 0 is a successful "" and not an
  // Error.
  const std::size_t n = reader->origin(number.c_str(), locale.region.c_str(), locale.language.c_str(), out, sizeof out);
  return std::string(out, n);
}

}  // namespace kit
