// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/e2e/support/Process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

// Starts child programs with posix_spawnp and follows them by polling. running() is the one place
// that collects an exit status; wait(), signal() and the destructor build on the m_status it
// stores. run() wraps a Process for a short command and returns its output through a temporary
// file.
extern char** environ;

namespace e2e {

namespace {

std::vector<std::string> mergedEnvironment(const Env& extra) {
  std::vector<std::string> out;
  for (char** e = environ; *e; ++e) {
    const std::string entry = *e;
    const std::string name = entry.substr(0, entry.find('='));
    // Inherited entries that `extra` replaces are left out, since with two entries of one name a
    // program would usually see the first.
    if (!extra.count(name)) out.push_back(entry);
  }
  for (const auto& [k, v] : extra) out.push_back(k + "=" + v);
  return out;
}

// The pointers lead into `strings`, which must outlive them unchanged. The closing null marks the
// end of the list for posix_spawnp.
std::vector<char*> pointers(std::vector<std::string>& strings) {
  std::vector<char*> p;
  for (auto& s : strings) p.push_back(s.data());
  p.push_back(nullptr);
  return p;
}

}  // namespace

std::filesystem::path findProgram(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::stringstream dirs(path ? path : "/usr/bin:/bin");
  std::string dir;
  while (std::getline(dirs, dir, ':')) {
    // An empty PATH entry traditionally means the current directory; it is skipped here.
    if (dir.empty()) continue;
    const std::filesystem::path candidate = std::filesystem::path(dir) / program;
    if (::access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return {};
}

Process::Process(const std::vector<std::string>& argv, const Env& env, const std::filesystem::path& output, int passFd,
                 int stdoutFd) {
  if (argv.empty()) throw std::runtime_error("no program to start");
  std::vector<std::string> args = argv;
  std::vector<std::string> envs = mergedEnvironment(env);
  auto argp = pointers(args);
  auto envp = pointers(envs);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (!output.empty()) {
    posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // The actions run in the order they are added: stderr joins the output file first, so a
    // stdoutFd set afterwards redirects stdout alone.
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
  }
  if (stdoutFd >= 0) posix_spawn_file_actions_adddup2(&actions, stdoutFd, 1);
  // The child finds the passed descriptor as number 3.
  if (passFd >= 0) posix_spawn_file_actions_adddup2(&actions, passFd, 3);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  const int rc = ::posix_spawnp(&m_pid, args[0].c_str(), &actions, &attr, argp.data(), envp.data());
  posix_spawnattr_destroy(&attr);
  posix_spawn_file_actions_destroy(&actions);
  // posix_spawnp returns the error number, so the message comes from rc and not from errno.
  if (rc != 0) throw std::runtime_error("cannot start " + args[0] + ": " + std::strerror(rc));
}

Process::~Process() {
  if (running()) {
    // The wait after the kill collects the child, so it does not stay behind as a zombie.
    signal(SIGKILL);
    wait(milliseconds(5000));
  }
}

bool Process::running() {
  // Once the child is collected its pid may belong to another process, so it is not asked about
  // again; signal() holds back for the same reason.
  if (m_status || m_pid <= 0) return false;
  int status = 0;
  const pid_t r = ::waitpid(m_pid, &status, WNOHANG);
  if (r == 0) return true;
  // Exit code 3 gives 3, death by SIGKILL (9) gives 137, and a failed waitpid gives -1.
  m_status = r == m_pid ? (WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status)) : -1;
  return false;
}

// None means the child is still running, and it is left so.
std::optional<int> Process::wait(milliseconds limit) {
  const auto until = std::chrono::steady_clock::now() + limit;
  while (running()) {
    if (std::chrono::steady_clock::now() >= until) return std::nullopt;
    std::this_thread::sleep_for(milliseconds(5));
  }
  return m_status;
}

void Process::signal(int sig) {
  if (m_pid > 0 && !m_status) ::kill(m_pid, sig);
}

double Process::cpuSeconds() const {
  // Fields 14 and 15 of /proc/PID/stat, counted for every thread of the process.
  std::ifstream in("/proc/" + std::to_string(m_pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The program name, in parentheses, may itself hold spaces or brackets, so counting starts after
  // the last one, at field 3. 150 user and 50 system ticks at 100 a second give 2.0.
  const auto close = text.rfind(')');
  if (close == std::string::npos) return -1;
  std::istringstream fields(text.substr(close + 2));
  std::string f;
  long long utime = 0, stime = 0;
  for (int i = 3; i <= 15 && fields >> f; ++i) {
    if (i == 14) utime = std::atoll(f.c_str());
    if (i == 15) stime = std::atoll(f.c_str());
  }
  return double(utime + stime) / double(::sysconf(_SC_CLK_TCK));
}

RunResult run(const std::vector<std::string>& argv, milliseconds limit, const Env& env) {
  char pattern[] = "/tmp/pellimore-e2e-out-XXXXXX";
  const int fd = ::mkstemp(pattern);
  if (fd < 0) throw std::runtime_error("mkstemp failed");
  ::close(fd);
  RunResult result;
  {
    // Leaving this block kills a child that overran its limit, before the file is read. Its status
    // is then -1. Output going to a file also means the child cannot block on a full pipe.
    Process p(argv, env, pattern);
    const auto status = p.wait(limit);
    result.status = status.value_or(-1);
  }
  std::ifstream in(pattern, std::ios::binary);
  result.output.assign((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::filesystem::remove(pattern);
  return result;
}

}  // namespace e2e
