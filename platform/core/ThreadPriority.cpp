// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/core/ThreadPriority.h"

#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>

namespace kit {

namespace {

constexpr int kLowestNice = 19;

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

}  // namespace kit
