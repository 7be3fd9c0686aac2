// SPDX-License-Identifier: GPL-3.0-or-later
// The headless host's status bar: hidden until a script shows it, its time the virtual clock's, its
// battery what the script gives; none of it reaches the trace unless read, so today's traces stay as they are.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "tests/support/Environment.h"
#include "tests/unit/app/HostFixture.h"

namespace {

using testing_support::HostFixture;
using testsupport::ScopedEnv;

// A script in a locale, and what its reads of the status bar put in the trace.
struct Shown {
  const char* name;
  const char* locale;
  const char* script;
  std::vector<std::string> traced;  // each stands somewhere in the trace
};

// In a failure's message, by its name.
void PrintTo(const Shown& shown, std::ostream* out) { *out << shown.name; }

class StatusBarHeadlessShows : public ::testing::TestWithParam<Shown> {};

TEST_P(StatusBarHeadlessShows, WhatTheScriptGave) {
  const Shown& c = GetParam();
  ScopedEnv locale("LC_ALL", c.locale);
  HostFixture app;
  ASSERT_EQ(app.run(c.script), 0) << app.errors();
  const std::string trace = app.trace();
  for (const std::string& line : c.traced) EXPECT_NE(trace.find(line), std::string::npos) << line << "\n" << trace;
}

INSTANTIATE_TEST_SUITE_P(
    Scripts, StatusBarHeadlessShows,
    ::testing::Values(
        Shown{"TicksOnTheMinuteOfTheVirtualClock", "C.UTF-8",
              "read statusBar\nstatusbar shown\ntime 23:58\nlaunch\nwait 119\nread statusBar\nwait 1\nread statusBar",
              {R"("id":"statusBar","shown":false,)",
               R"({"t":119.0,"event":"read","id":"statusBar","shown":true,"time":"23:59","battery":null})",
               R"({"t":120.0,"event":"read","id":"statusBar","shown":true,"time":"00:00","battery":null})"}},
        Shown{"TheLocalesHoursAndTheBatteryGiven", "en_US.UTF-8",
              "time 13:07\nbattery 42\nread statusBar\nbattery 100 charging\nread statusBar\nbattery none\nread statusBar",
              {R"("time":"1:07","battery":{"level":42.0,"charging":false}})",
               R"("time":"1:07","battery":{"level":100.0,"charging":true}})", R"("time":"1:07","battery":null})"}}),
    [](const ::testing::TestParamInfo<Shown>& info) { return std::string(info.param.name); });

TEST(StatusBarHeadless, RefusesWhatIsNoStatusBar) {
  for (const char* line : {"statusbar maybe", "battery", "battery 101", "battery -1", "battery 50 draining", "battery full",
                           "time 24:00", "time 9", "time 09:60", "time 9:5x", "time :30"}) {
    HostFixture app;
    EXPECT_EQ(app.run(line), 2) << line;
    EXPECT_NE(app.errors().find("test:1:"), std::string::npos) << line << ": " << app.errors();
  }
}

}  // namespace
