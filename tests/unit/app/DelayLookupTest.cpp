// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "setup/DelayTable.h"
#include "tests/unit/app/HostFixture.h"

namespace {

using testing_support::HostFixture;

// Counts occurrences of needle, overlapping ones too, because each search resumes one character
// after the last match. The trace keeps growing during a test, so callers compare counts taken
// before and after an action.
std::size_t count(const std::string& haystack, const std::string& needle) {
  std::size_t n = 0;
  for (auto at = haystack.find(needle); at != std::string::npos; at = haystack.find(needle, at + 1)) ++n;
  return n;
}

TEST(DelayLookup, EveryLabelLooksUpToItsValueAndOnlyTenSecondsLogs) {
  HostFixture app;
  ASSERT_EQ(app.run("launch\n"), 0);
  auto& vc = app.vc();
  for (std::size_t row = 0; row < kDelayTable.size(); ++row) {
    // The value is put back to "10" for each row, so that a pick which looked up the delay at once
    // would show as a change before converter() runs.
    vc.ui.pickerSolution.setText("10");
    auto before = count(app.trace(), "10 Sec was set");
    vc.pickerView_didSelectRow_inComponent(vc.ui.pickerView, static_cast<long>(row), 0);
    EXPECT_EQ(vc.ui.pickerSolution.text(), "10") << "picking a row does not look it up";
    vc.converter();
    EXPECT_EQ(vc.ui.picker2.text(), kDelayTable[row].label);
    EXPECT_EQ(vc.ui.pickerSolution.text(), kDelayTable[row].value) << kDelayTable[row].label;
    // Row 1 is "10 sec", the one label whose lookup writes this log line; the difference leaves
    // out lines from earlier rows.
    EXPECT_EQ(count(app.trace(), "10 Sec was set") - before, row == 1 ? 1u : 0u) << kDelayTable[row].label;
  }
  EXPECT_EQ(count(app.trace(), "\"alert\""), 0u);
}

TEST(DelayLookup, ValuesAreTheLabelsInSeconds) {
  // Labels ending in "min"/"mins" are minutes:seconds, the "Hours" one hours:minutes.
  for (const auto& d : kDelayTable) {
    std::string label(d.label);
    // std::stoi stops at the first character that is not a digit, so it reads the part before the
    // colon. "2:00 Hours" gives a = 2 and b = 0, hence 2 * 3600 + 0 = 7200.
    int a = std::stoi(label);
    int b = label.find(':') == std::string::npos ? 0 : std::stoi(label.substr(label.find(':') + 1));
    int seconds = label.find("Hours") != std::string::npos ? a * 3600 + b * 60
                  : label.find("min") != std::string::npos ? a * 60 + b
                                                           : a;
    EXPECT_EQ(std::to_string(seconds), d.value) << label;
  }
}

TEST(DelayLookup, NearMissesMatchNothingAndKeepTheValue) {
  HostFixture app;
  ASSERT_EQ(app.run("launch\n"), 0);
  auto& vc = app.vc();
  // A successful lookup first sets 7200, so the misses below have a known value to leave alone.
  vc.ui.picker2.setText("2:00 Hours");
  vc.converter();
  ASSERT_EQ(vc.ui.pickerSolution.text(), "7200");
  // These differ from a label by a plural, a space or a capital, or are a value instead of a
  // label: the match must be on the whole exact text. A miss must also add no log line.
  const char* misses[] = {"1:00 min", "10:00  mins", "10 Sec", "10 sec ", " 5 sec", "2:00 hours", "", "7200"};
  for (const char* miss : misses) {
    auto logs = count(app.trace(), "\"log\"");
    vc.ui.picker2.setText(miss);
    vc.converter();
    EXPECT_EQ(vc.ui.pickerSolution.text(), "7200") << '"' << miss << '"';
    EXPECT_EQ(count(app.trace(), "\"log\""), logs) << '"' << miss << '"';
  }
  EXPECT_EQ(count(app.trace(), "\"alert\""), 0u);
}

TEST(DelayLookup, AnEmptyValueRaisesTheConversionAlertAndStartGoesOn) {
  HostFixture app;
  ASSERT_EQ(app.run("launch\n"), 0);
  auto& vc = app.vc();
  vc.ui.pickerSolution.setText("");
  // A label that matches nothing keeps a lookup from filling the empty value before it is
  // converted.
  vc.ui.picker2.setText("no such delay");
  vc.Start();
  EXPECT_NE(app.trace().find(R"("title":"System Error","message":"can't convert time... please contact the developer !!!","buttons":["OK"],"delegate":true)"),
            std::string::npos);
  // The value reads as 0 and the slider holds it within its range: the call comes at the slider's minimum.
  EXPECT_EQ(vc.ui.Slider.value(), vc.ui.Slider.minimumValue());
  // The alert is dismissed first, then 5 seconds are enough for the call to arrive at the slider's
  // minimum.
  ASSERT_EQ(app.run("alert OK\nwait 5\n"), 0);
  EXPECT_NE(app.trace().find(R"("event":"panel","name":"In")"), std::string::npos);
}

}  // namespace
