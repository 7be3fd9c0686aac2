// SPDX-License-Identifier: GPL-3.0-or-later
// When the window draws: changes at once but not faster than 60 frames a second, periodic animations only
// when they step, and nothing while nothing changes. And the shake of a vibration.
#include <gtest/gtest.h>

#include "host/window/EventWait.h"
#include "host/window/FramePacing.h"
#include "host/window/Shake.h"
#include "platform/toolkit/ActivityIndicator.h"
#include "platform/toolkit/TextField.h"

namespace {

using window::FrameNeeds;
using window::kFrameInterval;

TEST(WindowFramePacing, DrawsOnlyWhatChangesAndNoFasterThanSixtyAFrameASecond) {
  // With no change, no animation and no step to come there is no next frame, so the result is
  // empty rather than a far-off time.
  EXPECT_FALSE(window::nextFrameAt(FrameNeeds{}, 10.0));
  EXPECT_DOUBLE_EQ(*window::nextFrameAt(FrameNeeds{true, false, {}}, 10.0), 10.0 + kFrameInterval);
  EXPECT_DOUBLE_EQ(*window::nextFrameAt(FrameNeeds{false, true, {}}, 10.0), 10.0 + kFrameInterval);
  // A periodic step is drawn at its moment, but never sooner than a frame after the last one.
  EXPECT_DOUBLE_EQ(*window::nextFrameAt(FrameNeeds{false, false, 10.5}, 10.0), 10.5);
  // A step due 1 ms after the last frame is put off to the end of the frame interval.
  EXPECT_DOUBLE_EQ(*window::nextFrameAt(FrameNeeds{false, false, 10.001}, 10.0), 10.0 + kFrameInterval);
  // With both a change and a later step waiting, the earlier moment wins: one interval after 10.0
  // comes before 10.5.
  EXPECT_DOUBLE_EQ(*window::nextFrameAt(FrameNeeds{true, false, 10.5}, 10.0), 10.0 + kFrameInterval);
}

TEST(WindowFramePacing, ASpinningIndicatorStepsTwelveTimesASecondOnlyWhileShown) {
  kit::View window = kit::View::make(kit::makeRect(0, 0, 320, 480));
  kit::View panel = kit::View::make(kit::makeRect(0, 0, 320, 480));
  auto spinner = kit::ActivityIndicatorView::make(kit::makeRect(140, 260, 40, 40));
  window.addSubview(panel);
  panel.addSubview(spinner);
  EXPECT_FALSE(kit::changesOnTheirOwn(*window.node(), 1.0).next);
  spinner.startAnimating();
  EXPECT_NEAR(*kit::changesOnTheirOwn(*window.node(), 1.0).next, 1.0 + 1.0 / 12, 1e-9);
  // Steps lie on a fixed grid of twelfths, not a twelfth after the time asked: 1.05 falls between
  // 1.0 and 1.0833, so the answer is the same as for 1.0.
  EXPECT_NEAR(*kit::changesOnTheirOwn(*window.node(), 1.05).next, 1.0 + 1.0 / 12, 1e-9);
  // The spinner is still animating; hiding its parent alone must end the wakeups.
  panel.setHidden(true);
  EXPECT_FALSE(kit::changesOnTheirOwn(*window.node(), 1.0).next);
  EXPECT_DOUBLE_EQ(kit::nextTick(3.2, kit::TextFieldNode::kCaretChangesPerSecond), 3.5);
  // A time exactly on a tick gives the following one. Returning 3.5 again would make the next step
  // due at once, over and over.
  EXPECT_DOUBLE_EQ(kit::nextTick(3.5, kit::TextFieldNode::kCaretChangesPerSecond), 4.0);
}

TEST(WindowEventWait, WaitsInWholeMillisecondsNeverShort) {
  using std::chrono::microseconds;
  using std::chrono::milliseconds;
  const kit::Nanos now = std::chrono::seconds(5);
  // No deadline gives -1, the usual timeout for waiting without limit, while a deadline already
  // past gives 0 and never a negative number.
  EXPECT_EQ(window::waitMilliseconds(now, std::nullopt), -1);
  EXPECT_EQ(window::waitMilliseconds(now, now - milliseconds(3)), 0);
  EXPECT_EQ(window::waitMilliseconds(now, now), 0);
  EXPECT_EQ(window::waitMilliseconds(now, now + microseconds(1)), 1);
  // 2.5 ms rounds up to 3, since rounding down would wake the loop before anything is due.
  EXPECT_EQ(window::waitMilliseconds(now, now + microseconds(2500)), 3);
  EXPECT_EQ(window::waitMilliseconds(now, now + milliseconds(600'000)), 600'000);
  // A year is 31,536,000,000 ms, more than an int holds, so the wait is capped instead of wrapping
  // round.
  EXPECT_EQ(window::waitMilliseconds(now, now + std::chrono::hours(24 * 365)), INT_MAX);
}

TEST(WindowShake, SwingsSidewaysAndDiesAwayWithinItsTime) {
  window::Shake shake;
  EXPECT_FALSE(shake.active(0));
  EXPECT_EQ(shake.offset(0), (kit::Point{0, 0}));
  shake.begin(10);
  float largest = 0;
  bool left = false, right = false;
  for (double t = 10; t < 10 + window::Shake::kDuration; t += 0.005) {
    const kit::Point p = shake.offset(t);
    EXPECT_EQ(p.y, 0);
    EXPECT_LE(std::abs(p.x), window::Shake::kAmplitude);
    largest = std::max(largest, std::abs(p.x));
    // Beyond one point on each side counts as a swing, so a shake that only pushes one way fails.
    left = left || p.x < -1;
    right = right || p.x > 1;
  }
  EXPECT_GT(largest, window::Shake::kAmplitude / 2);
  EXPECT_TRUE(left && right);
  // Close to the end the swing must be under half a point, so that stopping it shows no jump.
  EXPECT_LT(std::abs(shake.offset(10 + window::Shake::kDuration - 0.01).x), 0.5f);
  EXPECT_FALSE(shake.active(10 + window::Shake::kDuration));
  EXPECT_EQ(shake.offset(11).x, 0);
}

}  // namespace
