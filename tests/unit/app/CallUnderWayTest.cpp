// SPDX-License-Identifier: GPL-3.0-or-later
// Whether a staged call is under way, step by step through the calls a user makes.
#include <gtest/gtest.h>

#include "tests/unit/app/HostFixture.h"

namespace {

using testing_support::HostFixture;

// The steps share one app, so each expected state rests on all the scripts before it.
struct Step {
  const char* script;  // run after the steps before it
  bool underWay;
  const char* what;
};

// Row 0 is picked because it stands for the 5 second delay, which the waits in the tables below
// count on.
void follow(const std::vector<Step>& steps) {
  HostFixture app;
  ASSERT_EQ(app.run("launch\nsend incoming\ntype Text \"Bob\"\nsend Next1:\nselect pickerView 0\n"), 0) << app.errors();
  EXPECT_FALSE(app.vc().callUnderWay()) << "before any call";
  for (const Step& s : steps) {
    ASSERT_EQ(app.run(s.script), 0) << app.errors();
    EXPECT_EQ(app.vc().callUnderWay(), s.underWay) << s.what;
  }
}

TEST(CallUnderWay, FromStartToEnd) {
  // The waits of 4.9 and 0.1 seconds add up to exactly the 5 second delay, so the state is checked
  // on both sides of the ring.
  follow({{"send Start\n", true, "the delay runs"},
          {"wait 4.9\n", true, "just before it rings"},
          {"wait 0.1\n", true, "ringing"},
          {"send answer\n", true, "answered"},
          {"wait 30\n", true, "talking"},
          {"send End\n", false, "ended"},
          {"wait 600\n", false, "the reminder holds nothing"}});
}

TEST(CallUnderWay, DeclinedAndTwoStarts) {
  // The second row starts calls at 0 and 2 seconds, due at 5 and 7. At 5 the first rings, and
  // declining it must not cancel the other, which rings 2 seconds later.
  follow({{"send Start\nwait 5\nsend Decline\n", false, "declined"},
          {"send Start\nwait 2\nsend Start\nwait 3\n", true, "the first rings, the second is due"},
          {"send Decline\n", true, "the second is still due"},
          {"wait 2\n", true, "the second rings"},
          {"send Decline\n", false, "both declined"}});
}

}  // namespace
