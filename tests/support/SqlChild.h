// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Another process with a connection to a settings store (tests/store/SqlChild.cpp), to hold its lock
// while the app runs: each statement is run there and answered before `run` returns.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

extern char** environ;

namespace testsupport {

class SqlChild {
 public:
  explicit SqlChild(const std::filesystem::path& database) {
    int in[2], out[2];
    if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    std::string program = PELLIMORE_SQL_CHILD, file = database.string();
    std::vector<char*> argv{program.data(), file.data(), nullptr};
    const int rc = posix_spawn(&m_pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(in[0]);
    ::close(out[1]);
    m_to = in[1];
    m_from = out[0];
    if (rc != 0) throw std::runtime_error("cannot start " + program);
  }
  ~SqlChild() {
    ::close(m_to);  // the child's input ends: it closes its connection (letting go of any lock) and exits
    int status = 0;
    while (::waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {
    }
    ::close(m_from);
  }
  SqlChild(const SqlChild&) = delete;
  SqlChild& operator=(const SqlChild&) = delete;

  // "ok", or SQLite's message.
  std::string run(const std::string& sql) {
    const std::string line = sql + "\n";
    if (::write(m_to, line.data(), line.size()) != static_cast<ssize_t>(line.size())) throw std::runtime_error("write");
    std::string answer;
    char c = 0;
    while (::read(m_from, &c, 1) == 1 && c != '\n') answer += c;
    return answer;
  }

 private:
  pid_t m_pid = -1;
  int m_to = -1, m_from = -1;
};

}  // namespace testsupport
