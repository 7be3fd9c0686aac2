// SPDX-License-Identifier: GPL-3.0-or-later
// The phone-numbers module: where a typed number comes from, by libphonenumber's offline geocoder. Loaded
// with dlopen on first use: libphonenumber brings protobuf, abseil and ICU (about 30 libraries), which the
// app does not load at start-up.
#include "platform/people/numbers/NumbersModule.h"

#include <phonenumbers/geocoding/phonenumber_offline_geocoder.h>
#include <phonenumbers/phonenumberutil.h>
#include <unicode/locid.h>

#include <cstring>
#include <mutex>
#include <string>
#include <type_traits>

namespace {

using i18n::phonenumbers::PhoneNumber;
using i18n::phonenumbers::PhoneNumberOfflineGeocoder;
using i18n::phonenumbers::PhoneNumberUtil;

// The geocoder reads its tables once and is not made for two threads at a time.
std::mutex g_mutex;

PhoneNumberOfflineGeocoder& geocoder() {
  static PhoneNumberOfflineGeocoder instance;
  return instance;
}

// Cut to `capacity - 1` bytes without splitting a UTF-8 character.
size_t copyOut(const std::string& text, char* out, size_t capacity) {
  if (!out || capacity == 0) return 0;
  size_t n = std::min(text.size(), capacity - 1);
  while (n > 0 && n < text.size() && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
  std::memcpy(out, text.data(), n);
  out[n] = '\0';
  return n;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) unsigned pellimore_numbers_abi_version(void) {
  return PELLIMORE_NUMBERS_ABI_VERSION;
}

extern "C" __attribute__((visibility("default"))) size_t pellimore_numbers_origin(const char* number, const char* region,
                                                                                  const char* language, char* out,
                                                                                  size_t capacity) {
  copyOut({}, out, capacity);
  if (!number || !region || !language) return 0;
  std::lock_guard lock(g_mutex);
  const PhoneNumberUtil* util = PhoneNumberUtil::GetInstance();
  PhoneNumber parsed;
  if (util->Parse(number, region, &parsed) != PhoneNumberUtil::NO_PARSING_ERROR || !util->IsValidNumber(parsed)) return 0;
  const icu::Locale locale(language, region);
  return copyOut(geocoder().GetDescriptionForNumber(parsed, locale), out, capacity);
}

static_assert(std::is_same_v<decltype(&pellimore_numbers_abi_version), pellimore_numbers_abi_version_fn>);
static_assert(std::is_same_v<decltype(&pellimore_numbers_origin), pellimore_numbers_origin_fn>);
