// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cmath>

#include <memory>
#include <string>
#include <vector>

#include "host/headless/VirtualTime.h"
#include "platform/core/Clock.h"
#include "platform/toolkit/Platform.h"
#include "platform/core/Timer.h"

namespace {

using namespace std::chrono_literals;

// Drives timers through the platform's run loop on a virtual clock, so hours pass at once and
// firing times can be compared to the nanosecond. Tests schedule timers, step the time with
// waitUntil, then look at what fired, at what is still pending and at whether the callbacks'
// captures were let go. The last test checks the conversion from seconds to nanoseconds that such
// times rest on.
struct RunLoopFixture : ::testing::Test {
  kit::VirtualClock clock;
  kit::Observer observer;
  kit::SilentAudioOutput audio;
  kit::RecordingURLOpener urls;
  // Declared after the clock, observer, audio and urls it is given: members are built in this
  // order and destroyed in reverse, so those outlive the platform.
  kit::Platform platform{kit::PlatformConfig{}, clock, observer, audio, urls};
  std::vector<std::string> fired;

  void waitUntil(double seconds) { headless::stepTime(platform.runLoop(), clock, kit::secondsToNanos(seconds)); }
  // Records "name@nanoseconds" on firing. Callers may drop the returned handle, and the timer
  // still fires.
  kit::Timer every(double s, std::string name, kit::Repeats r = kit::Repeats::No) {
    return kit::Timer::scheduledTimerWithTimeInterval(s, [this, name] { fired.push_back(name + "@" + std::to_string(clock.now().count())); }, name, r);
  }
};

TEST_F(RunLoopFixture, RepeatingTimerKeepsItsScheduleExactly) {
  int fires = 0;
  kit::Nanos at1000{0};
  auto t = kit::Timer::scheduledTimerWithTimeInterval(2.6, [&] {
    // 1000 x 2.6 s is exactly 2600 s. Even one nanosecond of drift per firing would put the
    // thousandth past the end of the wait.
    if (++fires == 1000) at1000 = clock.now();
  }, "vibration", kit::Repeats::Yes);
  waitUntil(2600);
  EXPECT_EQ(fires, 1000);
  EXPECT_EQ(at1000, 2600s);
  t.invalidate();
}

TEST_F(RunLoopFixture, TiesFireInSchedulingOrderAndEarlierFirst) {
  // "b" is scheduled before "a", so a tie broken by name would show up here.
  every(5, "b");
  every(5, "a");
  every(1, "c");
  waitUntil(5);
  ASSERT_EQ(fired.size(), 3u);
  EXPECT_EQ(fired[0], "c@1000000000");
  EXPECT_EQ(fired[1], "b@5000000000");
  EXPECT_EQ(fired[2], "a@5000000000");
}

TEST_F(RunLoopFixture, WaitFiresEverythingDueUpToAndIncludingItsEnd) {
  every(0.6, "x");
  // One nanosecond short of the due time, nothing may fire.
  waitUntil(0.599999999);
  EXPECT_TRUE(fired.empty());
  waitUntil(0.6);
  EXPECT_EQ(fired.size(), 1u);
}

TEST_F(RunLoopFixture, InvalidateStopsAndReleasesTheTarget) {
  auto target = std::make_shared<int>(0);
  std::weak_ptr<int> watch = target;
  auto t = kit::Timer::scheduledTimerWithTimeInterval(1, [target] { ++*target; }, "op", kit::Repeats::Yes);
  // Leaves the callback's copy as the only owner, so `watch` tells whether the timer still holds
  // it.
  target.reset();
  waitUntil(2);
  EXPECT_FALSE(watch.expired());
  t.invalidate();
  EXPECT_TRUE(watch.expired()) << "an invalidated timer keeps its target";
  EXPECT_FALSE(t.isValid());
  EXPECT_TRUE(platform.runLoop().pending().empty());
  t.invalidate();  // twice is harmless
  kit::Timer empty;
  empty.invalidate();  // an empty handle does nothing
}

TEST_F(RunLoopFixture, OneShotReleasesItsTargetAfterFiring) {
  auto target = std::make_shared<int>(0);
  std::weak_ptr<int> watch = target;
  auto t = kit::Timer::scheduledTimerWithTimeInterval(1, [target] { ++*target; }, "op", kit::Repeats::No);
  target.reset();
  waitUntil(1);
  EXPECT_TRUE(watch.expired());
  EXPECT_FALSE(t.isValid());
}

TEST_F(RunLoopFixture, ATimerMayInvalidateItselfAndScheduleOthersWhileFiring) {
  // Declared before it is assigned, so the callback can capture the handle by reference and
  // invalidate it.
  kit::Timer self;
  int fires = 0;
  self = kit::Timer::scheduledTimerWithTimeInterval(1, [&] {
    ++fires;
    self.invalidate();
    every(0, "inner");
  }, "self", kit::Repeats::Yes);
  // Ten seconds would allow ten firings if the invalidation failed. The zero-delay inner timer
  // fires within the same wait, still at 1 s.
  waitUntil(10);
  EXPECT_EQ(fires, 1);
  ASSERT_EQ(fired.size(), 1u);
  EXPECT_EQ(fired[0], "inner@1000000000");
}

TEST_F(RunLoopFixture, PendingListsOperationsAndTimes) {
  every(600, "ExitCount");
  every(5, "USER");
  auto pending = platform.runLoop().pending();
  ASSERT_EQ(pending.size(), 2u);
  // Listed by due time, not by scheduling order: 5 s comes before 600 s.
  EXPECT_EQ(pending[0].op, "USER");
  EXPECT_EQ(pending[0].at, 5s);
  EXPECT_EQ(pending[1].op, "ExitCount");
}

TEST(Clock, SecondsToNanosRoundsAndRefusesNonsense) {
  EXPECT_EQ(kit::secondsToNanos(2.6), kit::Nanos{2'600'000'000});
  EXPECT_EQ(kit::secondsToNanos(0.6), kit::Nanos{600'000'000});
  EXPECT_EQ(kit::secondsToNanos(-1), kit::Nanos{0});
  EXPECT_EQ(kit::secondsToNanos(std::nan("")), kit::Nanos{0});
  // Far more nanoseconds than 64 bits can count; the result must stay positive rather than wrap
  // round.
  EXPECT_GT(kit::secondsToNanos(1e300), kit::Nanos{0});
}

}  // namespace
