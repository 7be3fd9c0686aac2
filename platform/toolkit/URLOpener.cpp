// SPDX-License-Identifier: GPL-3.0-or-later
// Opening web addresses: xdg-open started without a shell, the address as its one argument; its exit
// status, when it comes within a short while, says whether the address could be opened.
#include <cctype>
#include "platform/toolkit/URLOpener.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <string_view>
#include <thread>
#include <utility>

#include "platform/core/Log.h"
#include "platform/toolkit/Platform.h"

extern char** environ;

namespace kit {

namespace {

bool startsWithIgnoringCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != prefix[i]) return false;
  }
  return true;
}

// Only web addresses go out: a file:// or any other scheme would let an address run or open local things.
// Control characters and spaces have no place in an address either.
bool isWebAddress(std::string_view url) {
  std::size_t rest = 0;
  if (startsWithIgnoringCase(url, "https://")) rest = 8;
  else if (startsWithIgnoringCase(url, "http://")) rest = 7;
  else return false;
  if (url.size() == rest) return false;
  for (char c : url)
    if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7f) return false;
  return true;
}

// A software centre's page of an app, "appstream:" and its id (letters, digits, dots, dashes and
// underscores only): what GNOME Software, KDE Discover and the phone shells' centres open.
bool isAppStreamAddress(std::string_view url) {
  constexpr std::string_view kScheme = "appstream:";
  if (!url.starts_with(kScheme) || url.size() == kScheme.size()) return false;
  for (char c : url.substr(kScheme.size()))
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '-' && c != '_') return false;
  return true;
}

// Waits for a child off the main thread, so that none is left a zombie.
void reapLater(pid_t pid) {
  std::thread([pid] {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
}

constexpr const char* kNotInstalled = "xdg-open is not installed (it comes with xdg-utils)";

// What an ended xdg-open said (its statuses: 3 no tool to open it with, 4 the tool failed). 127 is what a
// child that could not run the program exits with where the C library cannot report the failed exec to
// the parent (under an emulator, or a wrapper script whose xdg-open is gone): not installed.
OpenOutcome verdict(int status) {
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return {};
  if (WIFEXITED(status) && WEXITSTATUS(status) == 127) return fail(kNotInstalled);
  if (WIFEXITED(status) && WEXITSTATUS(status) == 3) return fail("xdg-open found no program to open it with");
  if (WIFEXITED(status)) return fail("xdg-open could not open it (status " + std::to_string(WEXITSTATUS(status)) + ")");
  return fail("xdg-open ended by signal " + std::to_string(WTERMSIG(status)));
}

// Watches one started xdg-open from the run loop until it ends or the verdict time has passed.
struct Watch {
  pid_t pid = 0;
  Nanos deadline{0};
  OpenDone done;
  std::weak_ptr<TimerState> timer;  // weak: the timer's action holds this watch
  bool settled = false;

  void settle(const OpenOutcome& outcome) {
    settled = true;
    RunLoop::invalidate(timer.lock());
    if (done) std::exchange(done, nullptr)(outcome);
  }
  ~Watch() {
    // The loop went away first (the process is ending): the child is still ours to reap.
    if (!settled) reapLater(pid);
  }
};

void watch(pid_t pid, double verdictSeconds, OpenDone done) {
  if (!Platform::exists()) {
    // Nobody to run the watch: the address has been handed on.
    reapLater(pid);
    done({});
    return;
  }
  RunLoop& loop = Platform::current().runLoop();
  auto w = std::make_shared<Watch>();
  w->pid = pid;
  w->deadline = loop.now() + secondsToNanos(verdictSeconds);
  w->done = std::move(done);
  auto check = [w, &loop] {
    if (w->settled) return;
    int status = 0;
    pid_t r = ::waitpid(w->pid, &status, WNOHANG);
    if (r == w->pid) {
      w->settle(verdict(status));
    } else if (r < 0 && errno != EINTR) {
      w->settle({});  // not ours any more: nothing more to learn
    } else if (loop.now() >= w->deadline) {
      reapLater(w->pid);
      w->settle({});
    }
  };
  w->timer = loop.schedule(std::chrono::milliseconds(25), Repeats::Yes, check, "xdg-open", TimerOwner::Toolkit);
}

}  // namespace

void RecordingURLOpener::open(const std::string& url, OpenDone done) {
  if (!m_installed) done(fail(kNotInstalled));
  else if (!m_softwareCentre && url.starts_with("appstream:")) done(fail("no software centre opens " + url));
  else done({});
}

void XdgURLOpener::open(const std::string& url, OpenDone done) {
  if (!isWebAddress(url) && !isAppStreamAddress(url)) {
    done(fail("only http:// and https:// addresses and software centre pages are opened"));
    return;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // xdg-open reads nothing, and what it says (a failing one says a dozen lines of its own) is a
  // diagnostic: the journal's, or standard error's with --verbose, never the user's terminal otherwise.
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  const int said = openDiagnosticsStream();
  if (said >= 0) {
    posix_spawn_file_actions_adddup2(&actions, said, STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, said, STDERR_FILENO);
  } else {
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  }
  std::string program = "xdg-open";
  std::string argument = url;
  char* argv[] = {program.data(), argument.data(), nullptr};
  pid_t pid = 0;
  const int err = posix_spawnp(&pid, "xdg-open", &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  if (said >= 0) ::close(said);
  if (err == ENOENT) {
    done(fail(kNotInstalled));
    return;
  }
  if (err != 0) {
    done(fail(std::string("could not start xdg-open: ") + std::strerror(err)));
    return;
  }
  watch(pid, m_verdictSeconds, std::move(done));
}

Application& Application::sharedApplication() {
  static Application application;  // stateless: the platform holds what it needs
  return application;
}

void Application::openURL(const URL& url, std::function<void(bool opened)> done) {
  if (!Platform::exists()) {
    /* TRANSLATORS: %s is a web address. */
    logNotice(Message("no platform to open %s", url.string));
    if (done) done(false);
    return;
  }
  Platform& platform = Platform::current();
  platform.observer().urlOpened(url.string);
  std::string address = url.string.substr(0, 200);
  platform.urlOpener().open(url.string, [address, done = std::move(done)](const OpenOutcome& outcome) {
    /* TRANSLATORS: %1$s is a web address, %2$s the reason. */
    if (!outcome) logNotice(Message("could not open %s: %s", address, outcome.error().message));
    if (done) done(outcome.has_value());
  });
}

}  // namespace kit
