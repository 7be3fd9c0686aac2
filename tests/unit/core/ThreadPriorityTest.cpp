// SPDX-License-Identifier: GPL-3.0-or-later
// A thread put in the background stays there, and so do the threads it starts; the loop's thread keeps its
// own priority.
#include <gtest/gtest.h>

#include <thread>

#include "platform/core/ThreadPriority.h"

namespace {

TEST(ThreadPriority, ABackgroundThreadAndTheThreadsItStartsRunBelowTheLoop) {
  const kit::BackgroundPriority before = kit::thisThreadsPriority();
  kit::BackgroundPriority given{}, seen{}, started{};
  std::thread([&] {
    given = kit::runThisThreadInBackground();
    seen = kit::thisThreadsPriority();
    std::thread([&] { started = kit::thisThreadsPriority(); }).join();
  }).join();
  // Linux lets any thread lower itself: the idle policy, or the lowest nice value where that is refused.
  EXPECT_NE(given, kit::BackgroundPriority::Same);
  EXPECT_EQ(seen, given);
  EXPECT_EQ(started, given) << "a thread started in the background is in the background too";
  EXPECT_EQ(kit::thisThreadsPriority(), before) << "only the thread that asked is lowered";
}

}  // namespace
