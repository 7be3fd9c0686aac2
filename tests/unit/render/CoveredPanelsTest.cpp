// SPDX-License-Identifier: GPL-3.0-or-later
// Panels wholly under an opaque panel are skipped when drawing; whatever of them could show still shows.
#include "RenderTestSupport.h"

namespace {

using namespace rendertest;

class CoveredPanels : public RenderTest {
 protected:
  kit::View panel(kit::Rect frame, kit::Color color) {
    kit::View v = kit::View::make(frame);
    v.setBackgroundColor(color);
    root.addSubview(v);
    return v;
  }
};

TEST_F(CoveredPanels, AnOpaquePanelOnTopIsAllThatShows) {
  panel(kit::makeRect(0, 0, 320, 480), kRed);
  panel(kit::makeRect(0, 0, 320, 480), {0, 0, 1, 1});
  const Frame f = frame();
  EXPECT_TRUE(isBlue(f.at(160, 240)));
  EXPECT_TRUE(isBlue(f.at(1, 1)));
}

TEST_F(CoveredPanels, WhatCouldShowThroughOrAroundTheCoverIsDrawn) {
  // Through a see-through cover.
  panel(kit::makeRect(0, 0, 320, 480), kRed);
  kit::View glass = panel(kit::makeRect(0, 0, 320, 480), {0, 0, 1, 0.5f});
  Frame f = frame();
  EXPECT_GT(f.at(160, 240).r, 80);
  EXPECT_GT(f.at(160, 240).b, 80);
  glass.removeFromSuperview();

  // Round the corners of a rounded cover.
  kit::View rounded = panel(kit::makeRect(0, 0, 320, 480), {0, 0, 1, 1});
  rounded.node()->look.cornerRadius = 30;
  f = frame();
  EXPECT_TRUE(isRed(f.at(1, 1)));
  EXPECT_TRUE(isBlue(f.at(160, 240)));
  rounded.removeFromSuperview();

  // A subview that reaches out past the cover (subviews are not clipped).
  kit::View under = root.subviews().front();
  kit::View reach = kit::View::make(kit::makeRect(0, 300, 320, 100));
  reach.setBackgroundColor(kit::Color{0, 1, 0, 1});
  under.setFrame(kit::makeRect(0, 0, 320, 240));
  under.addSubview(reach);
  panel(kit::makeRect(0, 0, 320, 240), {0, 0, 1, 1});
  f = frame();
  EXPECT_TRUE(isBlue(f.at(160, 100)));
  EXPECT_TRUE(isGreen(f.at(160, 350)));
}

TEST_F(CoveredPanels, AHiddenCoverCoversNothing) {
  panel(kit::makeRect(0, 0, 320, 480), kRed);
  panel(kit::makeRect(0, 0, 320, 480), {0, 0, 1, 1}).setHidden(true);
  EXPECT_TRUE(isRed(frame().at(160, 240)));
}

}  // namespace
