// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/media/AudioDecoderProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

// Handed to posix_spawn, so the helper sees the environment this process has.
extern char** environ;

namespace kit {

Result<std::unique_ptr<AudioDecoderProcess>> AudioDecoderProcess::start(const std::filesystem::path& helper,
                                                                        const std::vector<std::string>& args) {
  int output[2], errors[2];
  // Close-on-exec keeps these ends out of other programs started meanwhile: a stray copy of a
  // write end would keep the reader from seeing the end of the output.
  if (::pipe2(output, O_CLOEXEC) != 0) return fail("cannot start the sound decoder: " + std::string(std::strerror(errno)));
  if (::pipe2(errors, O_CLOEXEC) != 0) {
    // Kept before the closes, which may change errno.
    const int err = errno;
    ::close(output[0]), ::close(output[1]);
    return fail("cannot start the sound decoder: " + std::string(std::strerror(err)));
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  // The copies made by dup2 do not carry close-on-exec, so they alone stay open in the helper.
  posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, errors[1], STDERR_FILENO);
  std::vector<std::string> words{helper.string()};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // argv points into the strings of `words`, which must not change until the helper is started.
  for (auto& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  // posix_spawn returns its error number instead of setting errno, so the message below is made
  // from r.
  const int r = ::posix_spawn(&pid, helper.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(output[1]);
  ::close(errors[1]);
  // The write ends are closed here by now whether or not the start worked; otherwise read() would
  // wait for ever on a pipe this process itself holds open.
  if (r != 0) {
    ::close(output[0]);
    ::close(errors[0]);
    return fail("cannot start the sound decoder " + helper.string() + ": " + std::strerror(r));
  }
  return std::make_unique<AudioDecoderProcess>(pid, output[0], errors[0]);
}

AudioDecoderProcess::~AudioDecoderProcess() {
  // After finish() the pid is no longer ours and may belong to another process, so it must not be
  // signalled. Before that, the wait after the kill keeps a zombie from staying behind.
  if (!m_reaped) {
    ::kill(m_pid, SIGKILL);  // a stream let go of before its end
    int status = 0;
    while (::waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {
    }
  }
  ::close(m_output);
  ::close(m_errors);
}

std::int64_t AudioDecoderProcess::read(void* out, std::int64_t bytes) {
  auto* at = static_cast<char*>(out);
  std::int64_t done = 0;
  while (done < bytes) {
    // A pipe gives what it has at the moment, often less than asked, so the loop goes on until the
    // count is full. A read error ends it as the end of the output does.
    const ssize_t n = ::read(m_output, at + done, static_cast<std::size_t>(bytes - done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += n;
  }
  return done;
}

Result<void> AudioDecoderProcess::finish() {
  // What is left of its output is not wanted: closing it ends a process still writing.
  char sink[4096];
  while (read(sink, sizeof sink) > 0) {
  }
  std::string said;
  for (ssize_t n; (n = ::read(m_errors, sink, sizeof sink)) != 0;) {
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) break;
    said.append(sink, static_cast<std::size_t>(n));
  }
  int status = 0;
  while (::waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {
  }
  // Tells the destructor to leave the pid alone.
  m_reaped = true;
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return {};
  while (!said.empty() && (said.back() == '\n' || said.back() == '\r')) said.pop_back();
  // The helper's own words come first; the signal or status is told only when it wrote nothing.
  if (!said.empty()) return fail(said);
  if (WIFSIGNALED(status)) return fail("the sound decoder stopped on signal " + std::to_string(WTERMSIG(status)));
  return fail("the sound decoder failed (status " + std::to_string(WEXITSTATUS(status)) + ")");
}

}  // namespace kit
