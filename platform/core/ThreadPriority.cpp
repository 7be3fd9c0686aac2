// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/core/ThreadPriority.h"

#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace kit {

namespace {

constexpr int kLowestNice = 19;
// rtkit's default ceiling, which the sound servers' own threads get on a desktop or a phone.
constexpr int kRealtimePriority = 20;

}  // namespace

BackgroundPriority runThisThreadInBackground() {
  // SCHED_IDLE rather than a nice value: on one core a nice thread still takes a slice of every frame;
  // an idle one waits until the loop sleeps. Nothing the loop waits for is done there.
  const sched_param none{};
  if (::pthread_setschedparam(::pthread_self(), SCHED_IDLE, &none) == 0) return BackgroundPriority::Idle;
  if (::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), kLowestNice) == 0) return BackgroundPriority::Lowest;
  return BackgroundPriority::Same;
}

BackgroundPriority thisThreadsPriority() {
  int policy = 0;
  sched_param param{};
  if (::pthread_getschedparam(::pthread_self(), &policy, &param) == 0 && policy == SCHED_IDLE) return BackgroundPriority::Idle;
  errno = 0;
  const int nice = ::getpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()));
  return errno == 0 && nice >= kLowestNice ? BackgroundPriority::Lowest : BackgroundPriority::Same;
}

bool runThisThreadAtRealtime() {
  // Reset on fork: a thread this one starts (or a process) does not take the core away from the loop.
  constexpr int kPolicy = SCHED_RR | SCHED_RESET_ON_FORK;
  sched_param param{};
  param.sched_priority = kRealtimePriority;
  if (::sched_setscheduler(0, kPolicy, &param) == 0) return true;
  rlimit limit{};
  if (::getrlimit(RLIMIT_RTPRIO, &limit) != 0 || limit.rlim_cur == 0) return false;
  param.sched_priority = static_cast<int>(std::min<rlim_t>(limit.rlim_cur, kRealtimePriority));
  return ::sched_setscheduler(0, kPolicy, &param) == 0;
}

bool thisThreadRunsAtRealtime() {
  const int policy = ::sched_getscheduler(0) & ~SCHED_RESET_ON_FORK;
  return policy == SCHED_RR || policy == SCHED_FIFO;
}

}  // namespace kit
