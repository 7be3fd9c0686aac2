#pragma once
// Runs a program to its end, without a shell (the arguments go as they are), and collects its exit
// status and what it wrote.
#include <fcntl.h>
#include <spawn.h>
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

// `argv[0]` is the program's path; standard output and error go to files of `scratch`.
inline Finished runProgram(const std::vector<std::string>& argv, const std::filesystem::path& scratch,
                           const Output& output = {}) {
  const auto outFile = scratch / "stdout.txt", errFile = scratch / "stderr.txt";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  if (output.to == Output::To::Closed)
    posix_spawn_file_actions_addclose(&actions, STDOUT_FILENO);
  else
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO,
                                     output.to == Output::To::File ? output.file.c_str() : outFile.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  std::vector<std::string> args = argv;
  std::vector<char*> raw;
  for (auto& a : args) raw.push_back(a.data());
  raw.push_back(nullptr);
  pid_t pid = 0;
  const int rc = posix_spawn(&pid, raw[0], &actions, nullptr, raw.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) throw std::runtime_error("cannot start " + argv[0]);
  int wstatus = 0;
  while (::waitpid(pid, &wstatus, 0) < 0)
    if (errno != EINTR) throw std::runtime_error("cannot wait for " + argv[0]);
  Finished f;
  if (WIFEXITED(wstatus)) f.status = WEXITSTATUS(wstatus);
  if (WIFSIGNALED(wstatus)) f.signal = WTERMSIG(wstatus);
  auto slurp = [](const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  f.out = slurp(outFile);
  f.err = slurp(errFile);
  return f;
}

}  // namespace reliability_test
