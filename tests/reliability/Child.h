// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One run of the headless host as a child process: its trace read line by line as it comes, and a
// SIGKILL at a moment of our choosing.
#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace reliability {

struct RunEnd {
  bool killed = false;  // ended by our SIGKILL (it may have been about to end anyway)
  int exitStatus = -1;  // when it exited by itself
  std::vector<std::string> trace;
};

class Child {
 public:
  // Starts `argv` (argv[0] a path) with standard output to us and standard error into `errors`.
  Child(const std::vector<std::string>& argv, const std::filesystem::path& errors);
  ~Child();  // kills and reaps a child still running
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  // Reads the trace until the child ends. `onLine` sees each line as it arrives and may return a delay
  // after which the child is killed; `killAt`, if set, kills it at that moment whatever comes.
  RunEnd run(std::optional<std::chrono::steady_clock::time_point> killAt,
             const std::function<std::optional<std::chrono::microseconds>(const std::string&)>& onLine);

 private:
  pid_t m_pid = -1;
  int m_out = -1;
};

}  // namespace reliability
