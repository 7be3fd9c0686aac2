// SPDX-License-Identifier: GPL-3.0-or-later
// The call-style control: it selects the segment under the finger as it lands, and where its segments lie.
#include <gtest/gtest.h>

#include "platform/toolkit/SegmentedControl.h"
#include "tests/unit/app/TouchFixture.h"

namespace {

using SegmentedTouch = touch_test::OnTheScreen;
namespace sheet = render::sheet;

// Checks the two-segment control in two ways. Through the router on the real setup panel, a press
// alone moves the selection, while the highlight lasts until the release. On a bare node, an x is
// turned into a segment index and an index into its rectangle.
TEST_F(SegmentedTouch, TheSegmentedControlSelectsOnTouch) {
  toSetup();
  kit::SegmentedControl choose = vc().ui.CHOOSE;
  const kit::Rect f = choose.frameInRoot();
  router->press({f.maxX() - 10, f.center().y}, now);
  EXPECT_EQ(choose.selectedSegmentIndex(), 1);
  EXPECT_TRUE(choose.isHighlighted()) << "drawn pressed while the finger is on it";
  router->release({f.maxX() - 10, f.center().y}, now + 0.1);
  EXPECT_FALSE(choose.isHighlighted());
  tap(kit::Point{f.minX() + 10, f.center().y});
  EXPECT_EQ(choose.selectedSegmentIndex(), 0);
}

TEST(SegmentedGeometry, SegmentsShareTheWidthAndTheEndsTakeWhatIsBeyond) {
  auto control = kit::SegmentedControl::make(kit::makeRect(0, 0, 200, 30), {"Buttons", "Slide"});
  const auto& node = static_cast<const kit::SegmentedControlNode&>(*control.node());
  struct Row {
    float x;
    long segment;
  };
  // Each segment is 200 / 2 = 100 wide, so 99 still falls in segment 0 and 100 starts segment 1;
  // -20 and 260 go to the nearest end.
  for (const Row r : {Row{0, 0}, Row{99, 0}, Row{100, 1}, Row{199, 1}, Row{-20, 0}, Row{260, 1}})
    EXPECT_EQ(node.segmentAt(r.x), r.segment) << r.x;
  EXPECT_EQ(node.segmentRect(1), kit::makeRect(100, 0, 100, 30));
  EXPECT_EQ(node.segmentRect(2), kit::Rect{});
  // With no segments there is no end to fall back on, hence -1.
  EXPECT_EQ(static_cast<const kit::SegmentedControlNode&>(*kit::SegmentedControl::make({}, {}).node()).segmentAt(5), -1);
}

}  // namespace
