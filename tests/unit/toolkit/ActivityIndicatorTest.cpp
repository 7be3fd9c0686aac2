// SPDX-License-Identifier: GPL-3.0-or-later
// The activity indicator: starting and stopping it redraws it once, it hides while stopped when asked,
// and while it spins (and shows) it changes by itself twelve times a second, on the twelfths.
#include <gtest/gtest.h>

#include "platform/toolkit/ActivityIndicator.h"
#include "tests/unit/toolkit/ToolkitFixture.h"

namespace {

using ActivityIndicatorTest = toolkit_test::Toolkit;

TEST_F(ActivityIndicatorTest, SpinsOnlyWhileStartedAndShown) {
  auto spinner = show(kit::ActivityIndicatorView::make(kit::makeRect(140, 220, 40, 40)));
  const auto& node = *spinner.node();
  EXPECT_FALSE(node.nextChangeOnItsOwn(1.0)) << "stopped, it shows only its state";

  spinner.startAnimating();
  EXPECT_TRUE(spinner.isAnimating());
  ASSERT_EQ(recorder.damage.rects().size(), 1u);
  EXPECT_EQ(recorder.takeDamage().rects()[0], spinner.damageRect());
  spinner.startAnimating();
  EXPECT_TRUE(recorder.takeDamage().empty()) << "started again: nothing changes";

  // The spokes step twelve times a second, on the twelfths of a second.
  EXPECT_NEAR(*node.nextChangeOnItsOwn(1.0), 1.0 + 1.0 / 12, 1e-9);
  EXPECT_NEAR(*node.nextChangeOnItsOwn(1.05), 1.0 + 1.0 / 12, 1e-9);
  EXPECT_EQ(kit::ActivityIndicatorNode::leadingSpoke(1.0), 0);
  EXPECT_EQ(kit::ActivityIndicatorNode::leadingSpoke(1.0 + 5.0 / 12 + 0.01), 5);
  const kit::ChangesOnTheirOwn own = kit::changesOnTheirOwn(*window.node(), 1.0);
  ASSERT_EQ(own.areas.size(), 1u);
  EXPECT_EQ(own.areas[0], spinner.damageRect());

  root.setHidden(true);
  EXPECT_FALSE(kit::changesOnTheirOwn(*window.node(), 1.0).next) << "hidden, nothing of it shows";
  root.setHidden(false);

  spinner.stopAnimating();
  EXPECT_FALSE(spinner.isAnimating());
  EXPECT_FALSE(node.nextChangeOnItsOwn(1.0));
  EXPECT_FALSE(recorder.takeDamage().empty());
}

TEST_F(ActivityIndicatorTest, HidesWhenStoppedOnlyWhenAsked) {
  auto spinner = show(kit::ActivityIndicatorView::make(kit::makeRect(0, 0, 20, 20)));
  EXPECT_TRUE(spinner.hidesWhenStopped()) << "as the phone's indicator does by default";
  spinner.setHidesWhenStopped(false);
  EXPECT_FALSE(spinner.hidesWhenStopped());
  EXPECT_FALSE(recorder.takeDamage().empty()) << "a stopped indicator now shows: it is drawn";
  spinner.setHidesWhenStopped(false);
  EXPECT_TRUE(recorder.takeDamage().empty());
}

}  // namespace
