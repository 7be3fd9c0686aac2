// SPDX-License-Identifier: GPL-3.0-or-later
// The banner slot: a 320 x 50 banner along the bottom of the main screen, placed once at start-up.
#include "app/ViewController.h"
#include "pellimore/Settings.h"

void ViewController::setUpBanner() {
  kit::Rect root = view().frame();
  bannerView_ = kit::BannerView::make(kit::makeRect(0, root.size.height - 50, 320, 50));
  bannerView_.setAdUnitID(settings::kAdUnitID);
  bannerView_.setRootViewController(this);
  view().addSubview(bannerView_);
  bannerView_.loadRequest(kit::BannerRequest::request());
}
