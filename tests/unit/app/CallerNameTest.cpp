// SPDX-License-Identifier: GPL-3.0-or-later
// What a picked contact puts into the name field when it is not a plain "First Last".
#include <gtest/gtest.h>

#include "tests/unit/app/HostFixture.h"

namespace {

using testing_support::HostFixture;

TEST(CallerName, AContactThatGivesNoNameLeavesWhatTheUserTyped) {
  HostFixture app;
  ASSERT_EQ(app.run("launch\nsend incoming\ntype Text \"Mum\"\n"), 0) << app.errors();
  app.vc().displayPerson(kit::Person{});
  EXPECT_EQ(app.vc().ui.Text.text(), "Mum");
  kit::Person business;
  business.organization = "Acme Plumbing Ltd.";
  app.vc().displayPerson(business);
  EXPECT_EQ(app.vc().ui.Text.text(), "Acme Plumbing Ltd.");
}

}  // namespace
