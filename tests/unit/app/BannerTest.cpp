// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/unit/app/HostFixture.h"

namespace {

using testing_support::HostFixture;

TEST(Banner, SitsAlongTheBottomBelowEveryPanelShownLater) {
  HostFixture app;
  // The order check further down needs the panels in place, so the script walks through setup,
  // ringing and answering first.
  ASSERT_EQ(app.run("launch\nsend incoming\nsend outgoing\nsend Start\nwait 10\nsend answer\n"), 0) << app.errors();
  auto& vc = app.vc();
  EXPECT_EQ(vc.bannerView_.frame(), kit::makeRect(0, 430, 320, 50));
  EXPECT_EQ(vc.bannerView_.adUnitID().size(), 15u);
  EXPECT_EQ(vc.bannerView_.rootViewController(), &vc);
  EXPECT_EQ(vc.bannerView_.requestsLoaded(), 1);
  auto subviews = vc.view().subviews();
  auto banner = std::find(subviews.begin(), subviews.end(), vc.bannerView_);
  // Stops when the banner is missing: its offset would then equal the subview count, which no
  // panel's index can exceed.
  ASSERT_NE(banner, subviews.end());
  for (auto it = subviews.begin(); it != subviews.end(); ++it)
    if (it->node()->isPanel) {
      // A later subview lies on top, so a higher index means the panel covers the banner.
      EXPECT_GT(it - subviews.begin(), banner - subviews.begin()) << it->name();
    }
  // Placed once: a later change of the main screen's height does not move it.
  vc.view().setFrame(kit::makeRect(0, 0, 320, 568));
  // Following the new bottom edge would give y = 568 - 50 = 518.
  EXPECT_EQ(vc.bannerView_.frame(), kit::makeRect(0, 430, 320, 50));
}

}  // namespace
