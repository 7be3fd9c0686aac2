// SPDX-License-Identifier: GPL-3.0-or-later
// A segmented control on its own: a touch selects the segment under it at once and reports it; the
// segment already selected reports nothing, and a selection made from code reports nothing either.
#include <gtest/gtest.h>

#include "platform/toolkit/SegmentedControl.h"
#include "tests/unit/toolkit/ToolkitFixture.h"

namespace {

using SegmentedControlTest = toolkit_test::Toolkit;

TEST_F(SegmentedControlTest, ATouchSelectsTheSegmentUnderIt) {
  auto control = show(kit::SegmentedControl::make(kit::makeRect(10, 100, 300, 40), {"Mute", "Keypad", "Speaker"}));
  ASSERT_EQ(control.numberOfSegments(), 3);
  int reports = 0;
  control.addTarget(kit::ControlEvent::ValueChanged, "changed", [&reports](kit::Control*) { ++reports; });

  router.press({260, 120}, now);
  EXPECT_EQ(control.selectedSegmentIndex(), 2) << "selected on touch, before the release";
  router.release({260, 120}, now + 0.1);
  EXPECT_EQ(reports, 1);
  tap({250, 120});
  EXPECT_EQ(reports, 1) << "the selected segment again: no change";
  tap({40, 120});
  EXPECT_EQ(control.selectedSegmentIndex(), 0);
  EXPECT_EQ(reports, 2);

  recorder.takeDamage();
  control.setSelectedSegmentIndex(1);
  EXPECT_EQ(control.selectedSegmentIndex(), 1);
  EXPECT_EQ(reports, 2) << "from code: nothing reported";
  EXPECT_FALSE(recorder.takeDamage().empty()) << "but drawn";
}

}  // namespace
