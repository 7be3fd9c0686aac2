// SPDX-License-Identifier: GPL-3.0-or-later
// The headless host's status bar: hidden until a script shows it, its time the virtual clock's, its
// battery what the script gives; none of it reaches the trace unless read, so today's traces stay as they are.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "tests/unit/app/HostFixture.h"

namespace {

using testing_support::HostFixture;

// Sets an environment variable for the test's length.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : m_name(name) {
    if (const char* old = std::getenv(name)) m_old = old;
    ::setenv(name, value, 1);
  }
  ~ScopedEnv() {
    if (m_old) ::setenv(m_name, m_old->c_str(), 1);
    else ::unsetenv(m_name);
  }

 private:
  const char* m_name;
  std::optional<std::string> m_old;
};

TEST(StatusBarHeadless, TicksOnTheMinuteOfTheVirtualClock) {
  ScopedEnv locale("LC_ALL", "C.UTF-8");
  HostFixture app;
  ASSERT_EQ(app.run("read statusBar\nstatusbar shown\ntime 23:58\nlaunch\nwait 119\nread statusBar\nwait 1\nread statusBar"), 0)
      << app.errors();
  const std::string trace = app.trace();
  EXPECT_NE(trace.find(R"("id":"statusBar","shown":false,)"), std::string::npos) << trace;
  EXPECT_NE(trace.find(R"({"t":119.0,"event":"read","id":"statusBar","shown":true,"time":"23:59","battery":null})"), std::string::npos)
      << trace;
  EXPECT_NE(trace.find(R"({"t":120.0,"event":"read","id":"statusBar","shown":true,"time":"00:00","battery":null})"), std::string::npos)
      << trace;
}

TEST(StatusBarHeadless, ShowsTheLocalesHoursAndTheBatteryGiven) {
  ScopedEnv locale("LC_ALL", "en_US.UTF-8");
  HostFixture app;
  ASSERT_EQ(app.run("time 13:07\nbattery 42\nread statusBar\nbattery 100 charging\nread statusBar\nbattery none\nread statusBar"), 0)
      << app.errors();
  const std::string trace = app.trace();
  EXPECT_NE(trace.find(R"("time":"1:07","battery":{"level":42.0,"charging":false}})"), std::string::npos) << trace;
  EXPECT_NE(trace.find(R"("time":"1:07","battery":{"level":100.0,"charging":true}})"), std::string::npos) << trace;
  EXPECT_NE(trace.find(R"("time":"1:07","battery":null})"), std::string::npos) << trace;
}

TEST(StatusBarHeadless, RefusesWhatIsNoStatusBar) {
  for (const char* line : {"statusbar maybe", "battery", "battery 101", "battery -1", "battery 50 draining", "battery full",
                           "time 24:00", "time 9", "time 09:60", "time 9:5x", "time :30"}) {
    HostFixture app;
    EXPECT_EQ(app.run(line), 2) << line;
    EXPECT_NE(app.errors().find("test:1:"), std::string::npos) << line << ": " << app.errors();
  }
}

}  // namespace
