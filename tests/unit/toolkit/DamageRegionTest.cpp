// SPDX-License-Identifier: GPL-3.0-or-later
// The damage of a frame: rectangles that a pending one holds add nothing, one that holds pending ones
// takes their place, two that overlap become one when that draws no more than both, and too many, or one
// that holds the screen, make it the whole screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/toolkit/Damage.h"

namespace {

using kit::Damage;
using kit::makeRect;
using kit::Rect;

// The first test runs a table of these: it adds the rectangles in order to a fresh Damage, then
// compares what is pending. The other two cover the limit on the number of rectangles and the
// ofRects() path, which does no merging. Once the damage is the whole screen its rectangle list is
// empty, so tests tell it from no damage by isWholeScreen() and empty(), not by the list.
struct Case {
  std::string what;
  std::vector<Rect> added;
  std::vector<Rect> expected;  // the rectangles, in any order
  bool whole = false;
};

TEST(DamageRegion, KeepsWhatIsToBeDrawnInFewRectangles) {
  // Merging depends on area. The halves cover 2400 + 2400 = 4800 and their union 100 x 40 = 4000,
  // so they join; the corners cover 5000 but their union 95 x 95 = 9025, so they stay apart. In
  // the chain, the first two become 0 to 50, the last widens that to 65, which now overlaps the
  // one at 60 to 70, and all end as 0 to 70.
  const std::vector<Case> cases = {
      {"nothing added", {}, {}},
      {"an empty rectangle is nothing", {makeRect(10, 10, 0, 5), makeRect(10, 10, 5, -1)}, {}},
      {"apart, both kept", {makeRect(0, 0, 10, 10), makeRect(50, 50, 10, 10)},
       {makeRect(0, 0, 10, 10), makeRect(50, 50, 10, 10)}},
      {"one held by a pending one adds nothing", {makeRect(0, 0, 100, 100), makeRect(10, 10, 20, 20)},
       {makeRect(0, 0, 100, 100)}},
      {"one that holds pending ones takes their place",
       {makeRect(10, 10, 5, 5), makeRect(40, 40, 5, 5), makeRect(0, 0, 100, 100)}, {makeRect(0, 0, 100, 100)}},
      {"overlapping halves of one rectangle become it", {makeRect(0, 0, 60, 40), makeRect(40, 0, 60, 40)},
       {makeRect(0, 0, 100, 40)}},
      {"overlapping corners that would draw more stay apart", {makeRect(0, 0, 50, 50), makeRect(45, 45, 50, 50)},
       {makeRect(0, 0, 50, 50), makeRect(45, 45, 50, 50)}},
      {"a merge that then holds another takes it too",
       {makeRect(0, 0, 30, 10), makeRect(20, 0, 30, 10), makeRect(60, 0, 10, 10), makeRect(25, 0, 40, 10)},
       {makeRect(0, 0, 70, 10)}},
      {"one that holds the screen is the whole screen", {makeRect(-8, -8, 336, 496)}, {}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Damage d;
    for (const Rect& r : c.added) d.add(r);
    EXPECT_EQ(d.isWholeScreen(), c.whole);
    // The whole screen has no rectangles and yet is not empty, hence the second condition.
    EXPECT_EQ(d.empty(), c.expected.empty() && !c.whole);
    // With the sizes equal, finding the expected ones is enough, whatever their order.
    ASSERT_EQ(d.rects().size(), c.expected.size());
    for (const Rect& r : c.expected)
      EXPECT_NE(std::find(d.rects().begin(), d.rects().end(), r), d.rects().end()) << r.minX() << "," << r.minY();
  }
}

TEST(DamageRegion, TooManyPartsAreTheWholeScreen) {
  Damage d;
  // Steps of 20 with a width of 10 leave gaps, so nothing merges and the count reaches exactly the
  // limit.
  for (std::size_t i = 0; i < Damage::kMaxRects; ++i) d.add(makeRect(float(i) * 20, 0, 10, 10));
  EXPECT_FALSE(d.isWholeScreen());
  EXPECT_EQ(d.rects().size(), Damage::kMaxRects);
  // One more separate rectangle goes over the limit.
  d.add(makeRect(0, 100, 10, 10));
  EXPECT_TRUE(d.isWholeScreen());
  EXPECT_TRUE(d.rects().empty());
  d.add(makeRect(0, 200, 10, 10));
  EXPECT_TRUE(d.isWholeScreen()) << "the whole screen stays whole";
  EXPECT_TRUE(d.touches(makeRect(300, 400, 1, 1)));
}

TEST(DamageRegion, RectanglesPutOnPixelsByTheCallerStayAsTheyAre) {
  const Damage d = Damage::ofRects({makeRect(0, 0, 50, 50), makeRect(45, 45, 50, 50), makeRect(1, 1, 0, 0)});
  EXPECT_EQ(d.rects().size(), 2u) << "neither merged nor dropped, only the empty one";
  EXPECT_TRUE(d.touches(makeRect(90, 90, 2, 2)));
  // Inside the box around both rectangles but in neither of them, so touches() has to test the
  // parts and not their bounds.
  EXPECT_FALSE(d.touches(makeRect(60, 0, 10, 10)));
  EXPECT_TRUE(Damage::ofRects({makeRect(0, 0, 320, 480)}).isWholeScreen());
  Damage both = d;
  both.add(Damage::wholeScreen());
  EXPECT_TRUE(both.isWholeScreen());
}

}  // namespace
