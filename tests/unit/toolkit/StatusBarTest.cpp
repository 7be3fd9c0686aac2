// SPDX-License-Identifier: GPL-3.0-or-later
// The status bar's words: the locale's hour cycle and the time as the bar shows it.
#include <gtest/gtest.h>

#include "platform/toolkit/StatusBar.h"

namespace {

using kit::HourCycle;

TEST(StatusBarClock, EachLocaleReadsTheClockInItsOwnHours) {
  struct Row {
    const char* locale;
    HourCycle cycle;
  };
  // Neither language nor country decides alone: en_US and en_GB differ, and so do en_CA and fr_CA.
  // The encoding and the @ suffix do not change the result.
  for (const Row r : {Row{"", HourCycle::TwentyFour}, Row{"C", HourCycle::TwentyFour}, Row{"C.UTF-8", HourCycle::TwentyFour},
                      Row{"POSIX", HourCycle::TwentyFour}, Row{"en_US.UTF-8", HourCycle::Twelve}, Row{"en_US", HourCycle::Twelve},
                      Row{"en_AU.UTF-8", HourCycle::Twelve}, Row{"en_IN.UTF-8", HourCycle::Twelve}, Row{"en_CA.UTF-8", HourCycle::Twelve},
                      Row{"fr_CA.UTF-8", HourCycle::TwentyFour}, Row{"en_GB.UTF-8", HourCycle::TwentyFour},
                      Row{"de_DE.UTF-8@euro", HourCycle::TwentyFour}, Row{"sv_SE", HourCycle::TwentyFour},
                      Row{"de", HourCycle::TwentyFour}})
    EXPECT_EQ(kit::hourCycleOfLocale(r.locale), r.cycle) << r.locale;
}

TEST(StatusBarClock, TheTimeIsWrittenAsAPhoneWritesIt) {
  struct Row {
    int hour, minute;
    HourCycle cycle;
    const char* shown;
  };
  // The 12-hour form has no leading zero and no AM or PM; hour 0 becomes 12 and 13 becomes 1.
  // Minutes keep two digits in both cycles.
  for (const Row r : {Row{9, 41, HourCycle::TwentyFour, "09:41"}, Row{9, 41, HourCycle::Twelve, "9:41"},
                      Row{0, 5, HourCycle::TwentyFour, "00:05"}, Row{0, 5, HourCycle::Twelve, "12:05"},
                      Row{12, 0, HourCycle::Twelve, "12:00"}, Row{13, 7, HourCycle::Twelve, "1:07"},
                      Row{23, 59, HourCycle::TwentyFour, "23:59"}, Row{23, 59, HourCycle::Twelve, "11:59"}})
    EXPECT_EQ(kit::statusBarTime(r.hour, r.minute, r.cycle), r.shown) << r.hour << ":" << r.minute;
}

TEST(StatusBarClock, TheBarsTimeChangesOnTheMinute) {
  std::tm local{};
  // `tm_year` counts from 1900 and `tm_mon` from 0, so 11 is December.
  local.tm_year = 126;
  local.tm_mon = 11;
  local.tm_mday = 19;
  local.tm_hour = 9;
  local.tm_min = 41;
  local.tm_sec = 0;
  // Negative: `mktime` works out for itself whether daylight saving applies.
  local.tm_isdst = -1;
  // Built from local time, so the test expects 09:41 whatever the machine's time zone.
  const std::time_t whole = std::mktime(&local);
  // On the minute itself the wait is a full 60, never 0, so a timer set by it does not fire at
  // once.
  EXPECT_EQ(kit::secondsToNextMinute(whole), 60);
  EXPECT_EQ(kit::secondsToNextMinute(whole + 1), 59);
  EXPECT_EQ(kit::secondsToNextMinute(whole + 59), 1);
  // Seconds are dropped, not rounded: 59 seconds on, it is still 09:41.
  EXPECT_EQ(kit::statusBarTime(whole + 59, HourCycle::TwentyFour), "09:41");
  EXPECT_EQ(kit::statusBarTime(whole + 60, HourCycle::TwentyFour), "09:42");
}

}  // namespace
