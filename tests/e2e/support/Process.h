// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Child processes for the end-to-end tests and the window benchmarks: started without a shell (the
// arguments go as they are), with extra environment, waited for with a time limit, killed by their pid.
#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace e2e {

using Env = std::map<std::string, std::string>;
using std::chrono::milliseconds;

// Where `program` is found on PATH; empty when it is not.
std::filesystem::path findProgram(const std::string& program);

class Process {
 public:
  // Starts `argv` with `env` added to ours; its output goes to `output` (or ours when empty), and
  // `passFd`, if not -1, is handed to it as file descriptor 3. With `stdoutFd` its standard output alone
  // goes there instead. Throws std::runtime_error when it cannot start.
  Process(const std::vector<std::string>& argv, const Env& env = {}, const std::filesystem::path& output = {},
          int passFd = -1, int stdoutFd = -1);
  ~Process();  // kills it if it still runs
  Process(const Process&) = delete;
  Process& operator=(const Process&) = delete;

  [[nodiscard]] pid_t pid() const { return m_pid; }
  [[nodiscard]] bool running();
  // Its exit status (128 + signal when killed), or none if it still runs after `limit`.
  std::optional<int> wait(milliseconds limit);
  void signal(int sig);
  // CPU seconds (user + system, all threads) used so far, from /proc; -1 when it has gone.
  [[nodiscard]] double cpuSeconds() const;

 private:
  pid_t m_pid = -1;
  std::optional<int> m_status;
};

struct RunResult {
  int status = -1;  // -1: did not finish in time (and was killed)
  std::string output;
};

// Runs `argv` to its end (killed after `limit`), collecting what it writes to standard output and error.
RunResult run(const std::vector<std::string>& argv, milliseconds limit, const Env& env = {});

}  // namespace e2e
