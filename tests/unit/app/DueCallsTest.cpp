// SPDX-License-Identifier: GPL-3.0-or-later
// The stored form of the calls due: what is written reads back the same, photos of every length
// included, and a value that is not one is refused with its reason instead of read as no calls.
#include <gtest/gtest.h>

#include <string>

#include "call/DueCalls.h"

namespace {

kit::Data text(const std::string& s) { return kit::Data{std::vector<std::uint8_t>(s.begin(), s.end()), {}}; }

TEST(DueCalls, ReadBackAsWritten) {
  std::vector<call::DueCall> calls;
  for (std::uint8_t n = 0; n < 5; ++n) {  // photos of 0 to 4 bytes: every base64 padding
    call::DueCall c;
    c.id = n + 1;
    c.dueAt = 1797688800000 + n * 1000;
    c.caller = n % 2 ? "Mum" : "王小明 \"Bob\"";
    c.ringtone = "Old Phone";
    c.style = n % 2;
    for (std::uint8_t b = 0; b < n; ++b) c.photo.bytes.push_back(static_cast<std::uint8_t>(250 + b));
    c.photo.origin = n ? "Beach.jpg" : "";
    calls.push_back(c);
  }
  auto back = call::decodeDueCalls(call::encodeDueCalls(calls));
  ASSERT_TRUE(back) << back.error().message;
  EXPECT_EQ(*back, calls);
  auto none = call::decodeDueCalls(call::encodeDueCalls({}));
  ASSERT_TRUE(none);
  EXPECT_TRUE(none->empty());
}

TEST(DueCalls, RefusesWhatIsNotAList) {
  const char* bad[] = {
      "",
      "not json",
      "[]",
      R"({"calls":{}})",
      R"({"calls":[{"id":1,"due":5,"caller":"Mum","ringtone":"Alarm","style":0}]})",
      R"({"calls":[{"id":1,"due":"soon","caller":"Mum","ringtone":"Alarm","style":0,"photo":""}]})",
      R"({"calls":[{"id":1,"due":5,"caller":"Mum","ringtone":"Alarm","style":0,"photo":"abc"}]})",
      R"({"calls":[{"id":1,"due":5,"caller":"Mum","ringtone":"Alarm","style":0,"photo":"a=bc"}]})",
      R"({"calls":[{"id":1,"due":5,"caller":"Mum","ringtone":"Alarm","style":0,"photo":"ab!c"}]})",
  };
  for (const char* value : bad) EXPECT_FALSE(call::decodeDueCalls(text(value))) << value;
}

TEST(DueCalls, MissedLineNamesEachCall) {
  ::setenv("TZ", "UTC0", 1);
  ::tzset();
  call::DueCall mum{1, 1797688800000 + 32 * 60000, "Mum", "Marimba", 0, {}};
  call::DueCall bob{2, 1797688800000 + 61 * 60000, "Bob", "Marimba", 0, {}};
  EXPECT_EQ(call::localTimeOfDay(mum.dueAt), "14:32");
  EXPECT_EQ(call::missedCallsLine({}), "");
  EXPECT_EQ(call::missedCallsLine({mum}), "The call from Mum due at 14:32 did not ring: the app was closed.");
  EXPECT_EQ(call::missedCallsLine({mum, bob}), "2 calls did not ring while the app was closed: Mum at 14:32, Bob at 15:01.");
}

}  // namespace
