// SPDX-License-Identifier: GPL-3.0-or-later
// A phone's slow CPU, made of this machine's: runs a program (and everything it starts, its process group)
// on one core, and lets it run only PERCENT of the time: continued for PERCENT % of every 2 ms, stopped for
// the rest (SIGCONT / SIGSTOP to the group). A cgroup's CPU quota would let a short burst run at full
// speed; this spreads the slowness over every frame, as a slow core does. Not every machine allows
// cgroups anyway. The stop is also sent to each thread of the program itself: a stop sent to a process
// is taken by one thread it picks, and when that thread is not the one on the core, the one on the core
// runs on until the picked one is let run (milliseconds, a whole duty cycle's worth).
//
//   phone_duty PERCENT CPU PROGRAM [ARGS...]    exits with the program's status
//   PHONE_DUTY_PERIOD_US=500 phone_duty ...      the same on a cycle of 0.5 ms
#include <dirent.h>
#include <sched.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

void sleepMicroseconds(long us) {
  timespec t{us / 1000000, (us % 1000000) * 1000};
  while (nanosleep(&t, &t) != 0) {
  }
}

// The stop sent to every thread of `pid` as well, so that whichever is on the core takes it at once.
void stopEveryThread(pid_t pid) {
  const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
  DIR* dir = opendir(tasks.c_str());
  if (!dir) return;
  while (const dirent* entry = readdir(dir)) {
    const long tid = std::atol(entry->d_name);
    if (tid > 0) syscall(SYS_tgkill, pid, tid, SIGSTOP);
  }
  closedir(dir);
}

// The duty cycle itself runs on another core than the program's, at a realtime priority (set after the
// fork, so the program keeps the normal one): on a busy machine a late wake-up of ours would stop the
// program longer than its share, and the figures would be a slower phone's than they say.
void keepTheCycleOnTime(int programCpu) {
  cpu_set_t allowed;
  if (sched_getaffinity(0, sizeof allowed, &allowed) == 0 && CPU_COUNT(&allowed) > 1 && CPU_ISSET(programCpu, &allowed)) {
    CPU_CLR(programCpu, &allowed);
    if (sched_setaffinity(0, sizeof allowed, &allowed) != 0) std::perror("phone_duty: a core of its own");
  }
  sched_param realtime{};
  realtime.sched_priority = 50;
  if (sched_setscheduler(0, SCHED_FIFO, &realtime) != 0)
    std::fprintf(stderr, "phone_duty: the duty cycle runs at the normal priority (%s): on a busy machine its stops "
                         "may last longer than their share\n", std::strerror(errno));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: phone_duty PERCENT CPU PROGRAM [ARGS...]\n");
    return 2;
  }
  const int percent = std::atoi(argv[1]), cpu = std::atoi(argv[2]);
  if (percent <= 0 || percent > 100 || cpu < 0) {
    std::fprintf(stderr, "phone_duty: PERCENT is 1 to 100 and CPU a core's number\n");
    return 2;
  }
  // The cycle's length: 2 ms unless PHONE_DUTY_PERIOD_US says otherwise. A thread woken while the program
  // stands stopped waits for the next run, which a slow core that runs all the time does not make it do:
  // a shorter cycle shows how much of a figure is that wait (each hand-over between threads costs up to
  // one cycle here).
  const char* periodText = std::getenv("PHONE_DUTY_PERIOD_US");
  const long period = periodText ? std::atol(periodText) : 2000;
  if (period < 200 || period > 100000) {
    std::fprintf(stderr, "phone_duty: PHONE_DUTY_PERIOD_US is 200 to 100000 microseconds\n");
    return 2;
  }
  const pid_t child = fork();
  if (child < 0) return 1;
  if (child == 0) {
    setpgid(0, 0);
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(cpu, &one);
    if (sched_setaffinity(0, sizeof one, &one) != 0) std::perror("phone_duty: one core");
    execvp(argv[3], argv + 3);
    std::perror("phone_duty");
    _exit(127);
  }
  setpgid(child, child);
  keepTheCycleOnTime(cpu);
  const long running = period * percent / 100, stopped = period - running;
  int status = 0;
  for (;;) {
    if (waitpid(child, &status, WNOHANG) == child) break;
    kill(-child, SIGCONT);
    sleepMicroseconds(running);
    if (stopped > 0) {
      kill(-child, SIGSTOP);
      stopEveryThread(child);
      sleepMicroseconds(stopped);
    }
  }
  kill(-child, SIGCONT);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}
