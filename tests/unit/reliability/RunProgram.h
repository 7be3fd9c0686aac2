// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Runs a program to its end, without a shell (the arguments go as they are), and collects its exit
// status and what it wrote.
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

extern char** environ;

namespace reliability_test {

struct Finished {
  int status = -1;  // the exit status; -1 when it did not exit (a signal)
  int signal = 0;   // the signal that ended it, if one did
  std::string out, err;
};

// Where the program's standard output goes: a file of the scratch folder (read back), another file
// (/dev/full), or nowhere at all (closed).
struct Output {
  enum class To { Scratch, File, Closed } to = To::Scratch;
  std::filesystem::path file;
};

// A program started and not yet waited for: several can run at once.
struct Started {
  pid_t pid = -1;
  std::string program;
  std::filesystem::path outFile, errFile;
  long peakKilobytes = 0;  // its peak resident memory, once finished
};

// `argv[0]` is the program's path; standard output and error go to files of `scratch`.
inline Started startProgram(const std::vector<std::string>& argv, const std::filesystem::path& scratch,
                            const Output& output = {}) {
  Started started{-1, argv[0], scratch / "stdout.txt", scratch / "stderr.txt"};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  if (output.to == Output::To::Closed)
    posix_spawn_file_actions_addclose(&actions, STDOUT_FILENO);
  else
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO,
                                     output.to == Output::To::File ? output.file.c_str() : started.outFile.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, started.errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  std::vector<std::string> args = argv;
  std::vector<char*> raw;
  for (auto& a : args) raw.push_back(a.data());
  raw.push_back(nullptr);
  const int rc = posix_spawn(&started.pid, raw[0], &actions, nullptr, raw.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) throw std::runtime_error("cannot start " + argv[0]);
  return started;
}

inline Finished finishProgram(Started& started) {
  int wstatus = 0;
  rusage usage{};
  while (::wait4(started.pid, &wstatus, 0, &usage) < 0)
    if (errno != EINTR) throw std::runtime_error("cannot wait for " + started.program);
  started.peakKilobytes = usage.ru_maxrss;
  Finished f;
  if (WIFEXITED(wstatus)) f.status = WEXITSTATUS(wstatus);
  if (WIFSIGNALED(wstatus)) f.signal = WTERMSIG(wstatus);
  auto slurp = [](const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  f.out = slurp(started.outFile);
  f.err = slurp(started.errFile);
  return f;
}

inline Finished runProgram(const std::vector<std::string>& argv, const std::filesystem::path& scratch,
                           const Output& output = {}) {
  Started started = startProgram(argv, scratch, output);
  return finishProgram(started);
}

}  // namespace reliability_test
