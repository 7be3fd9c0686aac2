// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/toolkit/StatusBar.h"

#include <langinfo.h>
#include <locale.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace kit {

namespace {

// Where the locale's own data is not installed: the territories whose people read the clock in 12 hours
// (as their common locales format it), by the code after the underscore ("en_US.UTF-8").
constexpr std::array<std::string_view, 14> kTwelveHourTerritories{"US", "CA", "AU", "NZ", "IN", "PH", "PK",
                                                                  "BD", "EG", "SA", "JO", "MY", "CO", "SV"};

// Asks the C library for the locale's time format. No value means the locale could not be loaded,
// and hourCycleOfLocale then judges by territory.
std::optional<HourCycle> fromLocaleData(const std::string& name) {
  locale_t loc = newlocale(LC_TIME_MASK, name.c_str(), static_cast<locale_t>(nullptr));
  if (loc == static_cast<locale_t>(nullptr)) return std::nullopt;
  // Both views point into data that belongs to `loc`, so the searches must be finished before
  // freelocale.
  const std::string_view format = nl_langinfo_l(T_FMT, loc);
  const std::string_view ampm = nl_langinfo_l(T_FMT_AMPM, loc);
  const bool twelve = format.find("%I") != std::string_view::npos || format.find("%l") != std::string_view::npos ||
                      (format.find("%r") != std::string_view::npos && ampm.find("%p") != std::string_view::npos);
  freelocale(loc);
  return twelve ? HourCycle::Twelve : HourCycle::TwentyFour;
}

}  // namespace

HourCycle hourCycleOfLocale(const std::string& name) {
  if (name.empty() || name == "C" || name == "POSIX" || name.starts_with("C.")) return HourCycle::TwentyFour;
  if (const auto own = fromLocaleData(name)) return *own;
  const auto underscore = name.find('_');
  if (underscore == std::string::npos) return HourCycle::TwentyFour;
  const std::string_view rest = std::string_view(name).substr(underscore + 1);
  // Cuts off codeset and modifier: "en_US.UTF-8" leaves "US.UTF-8" after the underscore, then
  // "US". With neither, find_first_of gives npos and min takes the whole rest.
  const std::string_view territory = rest.substr(0, std::min(rest.find_first_of(".@"), rest.size()));
  // French Canada reads 24 hours, English Canada 12.
  if (territory == "CA" && !name.starts_with("en")) return HourCycle::TwentyFour;
  return std::ranges::find(kTwelveHourTerritories, territory) != kTwelveHourTerritories.end() ? HourCycle::Twelve
                                                                                              : HourCycle::TwentyFour;
}

HourCycle environmentHourCycle() {
  // The first variable that is set and not empty decides alone: LC_ALL=C gives 24 hours even where
  // LANG is en_US.UTF-8.
  for (const char* variable : {"LC_ALL", "LC_TIME", "LANG"})
    if (const char* value = std::getenv(variable); value && *value) return hourCycleOfLocale(value);
  return HourCycle::TwentyFour;
}

std::string statusBarTime(int hour, int minute, HourCycle cycle) {
  // Wraps any hour into 0 to 23, negative ones too, since % keeps the sign: -1 gives (-1 + 24) %
  // 24 = 23, and 24 gives 0.
  hour = ((hour % 24) + 24) % 24;
  // With hour and minute bounded, the longest text is five characters and its terminator, which
  // fits the buffer.
  minute = std::clamp(minute, 0, 59);
  char text[8];
  // In 12 hours both 0 and 12 show as 12, and 13:05 becomes "1:05".
  if (cycle == HourCycle::Twelve)
    std::snprintf(text, sizeof text, "%d:%02d", hour % 12 == 0 ? 12 : hour % 12, minute);
  else
    std::snprintf(text, sizeof text, "%02d:%02d", hour, minute);
  return text;
}

std::string statusBarTime(std::time_t when, HourCycle cycle) {
  std::tm local{};
  if (!localtime_r(&when, &local)) return "";
  return statusBarTime(local.tm_hour, local.tm_min, cycle);
}

int secondsToNextMinute(std::time_t when) {
  std::tm local{};
  if (!localtime_r(&when, &local)) return 60;
  // tm_sec can be 60 in a leap second. The clamp keeps the result at 1 or more, so a caller
  // waiting on it does not get 0.
  return 60 - std::clamp(local.tm_sec, 0, 59);
}

}  // namespace kit
