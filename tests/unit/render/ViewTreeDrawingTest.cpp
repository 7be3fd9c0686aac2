// SPDX-License-Identifier: GPL-3.0-or-later
// The walk of the view tree: what is hidden stays undrawn, subviews sit in their superview's coordinates,
// and the whole screen shakes or goes dark.
#include <gtest/gtest.h>

#include "RenderTestSupport.h"
#include "platform/toolkit/AlertView.h"
#include "platform/toolkit/Label.h"

namespace {

using namespace rendertest;
using RenderViewTree = RenderTest;

// Puts flat coloured boxes into the fixture's scene, draws it to a frame and reads single points
// back, so that a rule of the walk shows as a colour at a spot worked out by hand. The box is
// attached before it is returned, so a test can go on to hide it, round it or add it again. A
// frame shows the tree as it was when drawn: change first, then draw, then probe.
kit::View box(kit::View parent, kit::Rect frame, kit::Color color) {
  auto v = kit::View::make(frame);
  v.setBackgroundColor(color);
  parent.addSubview(v);
  return v;
}

TEST_F(RenderViewTree, HiddenViewAndItsSubviewsDrawNothing) {
  auto outer = box(root, kit::makeRect(40, 40, 100, 100), kRed);
  // On the screen this covers x 40+120=160 to 200 and y 40 to 80, while outer ends at x 140, so
  // the probe at (180, 60) can meet inner alone.
  auto inner = box(outer, kit::makeRect(120, 0, 40, 40), kit::Color{0, 0, 1, 1});  // outside the parent's bounds
  outer.setHidden(true);
  Frame hidden = frame();
  EXPECT_TRUE(isWhite(hidden.at(90, 90)));
  EXPECT_TRUE(isWhite(hidden.at(180, 60)));  // the visible child of a hidden view

  outer.setHidden(false);
  Frame shown = frame();
  EXPECT_TRUE(isRed(shown.at(90, 90)));
  EXPECT_TRUE(isBlue(shown.at(180, 60)));  // drawn beyond its superview: subviews are not clipped
  inner.setHidden(true);
  EXPECT_TRUE(isWhite(frame().at(180, 60)));
}

TEST_F(RenderViewTree, SubviewsDrawAtTheirFrameInTheSuperview) {
  auto outer = box(root, kit::makeRect(50, 60, 100, 100), kit::Color{0, 1, 0, 1});
  box(outer, kit::makeRect(10, 20, 20, 20), kRed);
  Frame f = frame(2);
  // The inner box runs from (50+10, 60+20) = (60, 80) to (80, 100). The probes sit just inside and
  // just outside those edges, in points even though the frame is drawn with 2.
  EXPECT_TRUE(isRed(f.at(61, 81)));
  EXPECT_TRUE(isRed(f.at(79, 99)));
  EXPECT_TRUE(isGreen(f.at(58, 78)));
  EXPECT_TRUE(isGreen(f.at(81, 101)));
  EXPECT_TRUE(isWhite(f.at(49, 59)));
}

TEST_F(RenderViewTree, LaterSubviewsCoverEarlierOnes) {
  auto back = box(root, kit::makeRect(0, 0, 100, 100), kRed);
  box(root, kit::makeRect(50, 50, 100, 100), kit::Color{0, 0, 1, 1});
  EXPECT_TRUE(isBlue(frame().at(75, 75)));
  root.addSubview(back);  // brought to the front
  EXPECT_TRUE(isRed(frame().at(75, 75)));
}

TEST_F(RenderViewTree, CornerRadiusRoundsTheBackground) {
  auto v = box(root, kit::makeRect(100, 100, 80, 80), kRed);
  // The corner's arc is centred on (120, 120); (101, 101) lies about 27 points from it, beyond the
  // radius of 20, while the middle of the top edge stays straight.
  v.node()->look.cornerRadius = 20;
  Frame f = frame();
  EXPECT_TRUE(isWhite(f.at(101, 101)));
  EXPECT_TRUE(isRed(f.at(140, 101)));
  EXPECT_TRUE(isRed(f.at(140, 140)));
}

TEST_F(RenderViewTree, ShakeMovesTheWholeScreen) {
  box(root, kit::makeRect(0, 0, 10, 10), kRed);
  // The red box moves from x 0..10 to 5..15, which puts (7, 2) inside it and (20, 2) on the white
  // beside it.
  scene.shake = {5, 0};
  Frame f = frame();
  EXPECT_EQ(f.at(2, 2).brightness(), 0);  // uncovered by the shift: black
  EXPECT_TRUE(isRed(f.at(7, 2)));
  EXPECT_TRUE(isWhite(f.at(20, 2)));
}

TEST_F(RenderViewTree, DarkScreenIsBlackWhateverIsOnIt) {
  box(root, kit::makeRect(0, 0, 100, 100), kRed);
  kit::AlertCenter alerts;
  alerts.enqueue(kit::AlertView::initWithTitle("System Alert", "Message", nullptr, "OK"));
  show(alerts);
  scene.dark = true;
  Frame f = frame();
  EXPECT_EQ(f.darkIn(kit::makeRect(0, 0, 320, 480), 1), 320 * 480);
}

TEST_F(RenderViewTree, EmptySceneIsBlack) {
  render::Scene empty;
  Frame f = drawFrame(empty, 1);
  EXPECT_EQ(f.at(160, 240).brightness(), 0);
  EXPECT_EQ(f.at(160, 240).a, 255);
}

TEST_F(RenderViewTree, CachedAndUncachedDrawingGiveTheSameFrame) {
  box(root, kit::makeRect(10, 10, 100, 40), kRed);
  auto label = kit::Label::make(kit::makeRect(10, 60, 200, 30));
  label.setText("Olivia Hartley");
  root.addSubview(label);
  kit::AlertCenter alerts;
  alerts.enqueue(kit::AlertView::initWithTitle("System Alert", "Message", nullptr, "OK"));
  show(alerts);
  Frame cached = frame(2);
  EXPECT_EQ(frame(2), cached);  // the second time from what the cache kept
  // With no cache the frame is drawn afresh, so a stale or misplaced cached piece would show up as
  // a difference.
  scene.cache = nullptr;
  EXPECT_EQ(frame(2), cached);
}

}  // namespace
