// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a phone's status bar shows along the top of the screen: the local time (in the locale's 12- or
// 24-hour form), the battery's level and whether it charges (none where there is no battery: a
// mains-powered look), the signal bars and the network. A host fills it (its clock, its power source)
// and decides whether it shows: a window under the phone shell's own bar leaves the bar to the shell.
#include <ctime>
#include <optional>
#include <string>

#include "platform/core/Geometry.h"

namespace kit {

enum class HourCycle { Twelve, TwentyFour };

// The hour cycle of the locale named as setlocale would take it from the environment (LC_ALL, LC_TIME,
// LANG): the locale's own time format where its data is installed, else its territory (the United States,
// Australia, India … read the clock in 12 hours), else 24 hours.
HourCycle hourCycleOfLocale(const std::string& localeName);
// The same for the environment of this process.
HourCycle environmentHourCycle();

// The time as a status bar shows it: "9:41" (12 hours, no mark of the half-day) or "09:41".
std::string statusBarTime(int hour, int minute, HourCycle cycle);

struct Battery {
  float level = 100;      // percent, 0 to 100
  bool charging = false;  // charging, or full on the charger
  bool operator==(const Battery&) const = default;
};

struct StatusBar {
  static constexpr float kHeight = 20;  // points, along the top of the screen

  bool shown = false;
  std::string time;                // as shown
  std::optional<Battery> battery;  // none: no battery
  int signalBars = 4;              // of four

  [[nodiscard]] static Rect frame(float screenWidth) { return makeRect(0, 0, screenWidth, kHeight); }
  bool operator==(const StatusBar&) const = default;
};

// The local time of `when` in the hour cycle `cycle`, as the bar shows it.
std::string statusBarTime(std::time_t when, HourCycle cycle);
// Seconds from `when` to the next whole minute of local time, when the bar's time changes (1 to 60).
int secondsToNextMinute(std::time_t when);

}  // namespace kit
