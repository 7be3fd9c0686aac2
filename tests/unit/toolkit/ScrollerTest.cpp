// SPDX-License-Identifier: GPL-3.0-or-later
// Finger scrolling on one axis: following the finger, give past the ends, flicks, and resting on a step.
#include <gtest/gtest.h>

#include "platform/toolkit/Scroller.h"

namespace {

// Drags the finger from `from` to `to` over `seconds`, in 60 steps a second, starting at `t`.
double drag(kit::Scroller& s, float from, float to, double t, double seconds) {
  s.grab(from, t);
  const int steps = std::max(1, static_cast<int>(seconds * 60));
  for (int i = 1; i <= steps; ++i) s.drag(from + (to - from) * float(i) / float(steps), t + seconds * i / steps);
  return t + seconds;
}

double settle(kit::Scroller& s, double t) {
  for (int i = 0; i < 600 && s.step(t); ++i) t += 1.0 / 60;
  return t;
}

TEST(WindowScroller, ContentFollowsTheFingerAgainstItsDirection) {
  kit::Scroller s;
  s.setRange(0, 1000);
  drag(s, 300, 200, 0, 0.5);  // finger up by 100: the content scrolls on by 100
  EXPECT_FLOAT_EQ(s.position(), 100);
  EXPECT_TRUE(s.held());
}

TEST(WindowScroller, PastAnEndTheContentGivesHalfTheWay) {
  kit::Scroller s;
  s.setRange(0, 100);
  drag(s, 100, 160, 0, 0.5);  // 60 points down at the top
  EXPECT_FLOAT_EQ(s.position(), -30);
  s.drag(100, 0.6);  // and back under the finger
  EXPECT_FLOAT_EQ(s.position(), 0);
}

TEST(WindowScroller, ASlowReleaseComesToRestWithinTheRangeOnAStep) {
  kit::Scroller s;
  s.setRange(0, 440, 44);
  double t = drag(s, 300, 240, 0, 1.0);  // 60 points, slowly
  t += 0.2;                               // the finger rests before lifting
  s.release(t);
  EXPECT_TRUE(s.moving());
  EXPECT_FLOAT_EQ(s.restingPosition(), 44);
  settle(s, t);
  EXPECT_FALSE(s.moving());
  EXPECT_FLOAT_EQ(s.position(), 44);
  // Dragged past the end it springs back to it.
  t = drag(s, 300, 900, t + 1, 1.0);
  s.release(t + 0.2);
  EXPECT_FLOAT_EQ(s.restingPosition(), 0);
}

TEST(WindowScroller, AFlickCarriesTheContentOnAndStopsAtTheEnd) {
  kit::Scroller s;
  s.setRange(0, 10000);
  const double t = drag(s, 400, 300, 0, 0.1);  // 1000 points a second
  s.release(t);
  EXPECT_GT(s.restingPosition(), 200);
  EXPECT_LT(s.restingPosition(), 600);
  settle(s, t);
  EXPECT_FLOAT_EQ(s.position(), s.restingPosition());

  kit::Scroller shortList;
  shortList.setRange(0, 150);
  const double t2 = drag(shortList, 400, 300, 0, 0.1);
  shortList.release(t2);
  EXPECT_FLOAT_EQ(shortList.restingPosition(), 150);
}

TEST(WindowScroller, AGrabStopsTheMotion) {
  kit::Scroller s;
  s.setRange(0, 1000);
  s.scrollTo(500, 0, 1.0);
  s.step(0.1);
  const float where = s.position();
  EXPECT_GT(where, 0);
  EXPECT_LT(where, 500);
  s.grab(200, 0.1);
  EXPECT_FALSE(s.moving());
  EXPECT_FLOAT_EQ(s.position(), where);
}

TEST(WindowScroller, ScrollToLandsOnARestingPlace) {
  kit::Scroller s;
  s.setRange(0, 88, 44);
  s.scrollTo(70, 0, 0.2);
  EXPECT_FLOAT_EQ(s.restingPosition(), 88);
  s.scrollTo(-500, 0, 0);  // no time at all: there at once
  EXPECT_FALSE(s.moving());
  EXPECT_FLOAT_EQ(s.position(), 0);
}

}  // namespace
