// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/reliability/Child.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

// Spawns a program with its standard output on a pipe, collects that output as lines and reports
// how the process ended. The constructor starts it and run() follows it to the end, by itself or
// by SIGKILL. m_pid stays positive only until the process is reaped, which tells the destructor
// whether anything is left to kill. One object serves a single run() call.
extern char** environ;

namespace reliability {

using Clock = std::chrono::steady_clock;

Child::Child(const std::vector<std::string>& argv, const std::filesystem::path& errors) {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error(std::string("pipe: ") + std::strerror(errno));
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  std::vector<char*> args;
  // posix_spawn wants mutable char pointers; `args` points into these copies, which must stay
  // alive and unchanged until it returns.
  std::vector<std::string> copies = argv;
  for (auto& a : copies) args.push_back(a.data());
  args.push_back(nullptr);
  const int err = ::posix_spawn(&m_pid, copies[0].c_str(), &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(fds[1]);
  if (err != 0) {
    ::close(fds[0]);
    throw std::runtime_error("cannot start " + argv[0] + ": " + std::strerror(err));
  }
  // Reads must not block: after a kill, a descendant could still hold the write end, and the final
  // drain would then wait for an end of file that never comes.
  m_out = fds[0];
  ::fcntl(m_out, F_SETFL, O_NONBLOCK);
}

Child::~Child() {
  if (m_pid > 0) {
    ::kill(m_pid, SIGKILL);
    while (::waitpid(m_pid, nullptr, 0) < 0 && errno == EINTR) {
    }
  }
  if (m_out >= 0) ::close(m_out);
}

RunEnd Child::run(std::optional<Clock::time_point> killAt,
                  const std::function<std::optional<std::chrono::microseconds>(const std::string&)>& onLine) {
  RunEnd end;
  std::string partial;
  bool open = true;
  while (open) {
    int timeoutMs = -1;
    if (killAt) {
      const auto left = std::chrono::duration_cast<std::chrono::microseconds>(*killAt - Clock::now());
      if (left.count() <= 0) break;
      // poll() sleeps in whole milliseconds: the last one is spent polling without a wait.
      timeoutMs = static_cast<int>(left.count() / 1000);
    }
    pollfd p{m_out, POLLIN, 0};
    const int ready = ::poll(&p, 1, timeoutMs);
    if (ready < 0 && errno != EINTR) throw std::runtime_error(std::string("poll: ") + std::strerror(errno));
    // A timeout or an interrupting signal goes back to the top, where the time left is worked out
    // afresh.
    if (ready <= 0) continue;
    char buffer[4096];
    const ssize_t n = ::read(m_out, buffer, sizeof buffer);
    if (n == 0) {
      open = false;
    } else if (n > 0) {
      partial.append(buffer, static_cast<std::size_t>(n));
      for (std::size_t nl; (nl = partial.find('\n')) != std::string::npos;) {
        end.trace.push_back(partial.substr(0, nl));
        partial.erase(0, nl + 1);
        if (auto delay = onLine(end.trace.back())) {
          const auto at = Clock::now() + *delay;
          // A delay can only bring the kill forward, never put off one already due sooner.
          if (!killAt || at < *killAt) killAt = at;
        }
      }
    }
  }
  // Still open means the deadline ended the loop; after end of file the child is left to exit by
  // itself.
  if (open) ::kill(m_pid, SIGKILL);
  int status = 0;
  while (::waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {
  }
  // The pid may be reused once reaped, so the destructor must not signal it.
  m_pid = -1;
  // What it wrote before it died is still in the pipe: keep it for the checks and the diagnostics.
  for (char buffer[4096];;) {
    const ssize_t n = ::read(m_out, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    partial.append(buffer, static_cast<std::size_t>(n));
  }
  // These lines join the trace without passing through onLine, as there is no child left to kill.
  for (std::size_t nl; (nl = partial.find('\n')) != std::string::npos;) {
    end.trace.push_back(partial.substr(0, nl));
    partial.erase(0, nl + 1);
  }
  if (!partial.empty()) end.trace.push_back(partial + "  (cut off)");
  // Death by another signal leaves `killed` false and exitStatus at -1.
  end.killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
  if (WIFEXITED(status)) end.exitStatus = WEXITSTATUS(status);
  return end;
}

}  // namespace reliability
