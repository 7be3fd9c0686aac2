// SPDX-License-Identifier: GPL-3.0-or-later
// The house banner: it fetches nothing; each request it loads is counted and shows its banner (a redraw),
// and what it keeps besides (the ad unit, the controller that presents what a tap opens) draws nothing.
#include <gtest/gtest.h>

#include "platform/toolkit/BannerView.h"
#include "tests/unit/toolkit/ToolkitFixture.h"

namespace {

using BannerViewTest = toolkit_test::Toolkit;

TEST_F(BannerViewTest, ALoadedRequestShowsTheBanner) {
  auto banner = show(kit::BannerView::make(kit::makeRect(0, 430, 320, 50)));
  banner.setAdUnitID("a1b2c3d4e5f6a7b");
  EXPECT_EQ(banner.adUnitID(), "a1b2c3d4e5f6a7b");
  banner.setRootViewController(nullptr);
  EXPECT_EQ(banner.rootViewController(), nullptr);
  EXPECT_TRUE(recorder.takeDamage().empty()) << "nothing of these is drawn";

  EXPECT_EQ(banner.requestsLoaded(), 0);
  banner.loadRequest(kit::BannerRequest::request());
  banner.loadRequest(kit::BannerRequest::request());
  EXPECT_EQ(banner.requestsLoaded(), 2);
  const kit::Damage damage = recorder.takeDamage();
  ASSERT_EQ(damage.rects().size(), 1u) << "the second load redraws the same rectangle: one";
  EXPECT_EQ(damage.rects()[0], banner.damageRect());

  kit::BannerView none;
  none.loadRequest(kit::BannerRequest::request());
  EXPECT_EQ(none.requestsLoaded(), 0);
}

}  // namespace
