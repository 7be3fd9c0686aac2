// SPDX-License-Identifier: GPL-3.0-or-later
// A thread put in the background stays there, and so do the threads it starts; the loop's thread keeps its
// own priority.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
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

// Whether this process may raise a thread to a realtime policy whatever RLIMIT_RTPRIO says.
bool mayRaiseAnyThread() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("CapEff:", 0) == 0) return (std::stoull(line.substr(7), nullptr, 16) >> 23) & 1;  // CAP_SYS_NICE
  return false;
}

TEST(ThreadPriority, ARealtimeThreadSaysSoAndStartsItsThreadsAtTheOrdinaryPriority) {
  bool given = false, seen = false, started = true;
  std::thread([&] {
    given = kit::runThisThreadAtRealtime();
    seen = kit::thisThreadRunsAtRealtime();
    std::thread([&] { started = kit::thisThreadRunsAtRealtime(); }).join();
  }).join();
  EXPECT_EQ(seen, given) << "what it answers is what the thread runs at";
  EXPECT_FALSE(started) << "a thread the realtime one starts does not take the core from the loop";
  EXPECT_FALSE(kit::thisThreadRunsAtRealtime()) << "only the thread that asked is raised";
  if (mayRaiseAnyThread()) {
    EXPECT_TRUE(given) << "a process with CAP_SYS_NICE sets it itself, without rtkit";
  }
}

}  // namespace
