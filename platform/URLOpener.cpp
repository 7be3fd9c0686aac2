// Opening web addresses: xdg-open started without a shell, the address as its one argument.
#include "URLOpener.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <iostream>
#include <string_view>
#include <thread>

#include "Platform.h"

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

}  // namespace

void XdgURLOpener::open(const std::string& url) {
  if (!isWebAddress(url)) {
    std::cerr << "pellimore: not opening \"" << url.substr(0, 200) << "\": only http:// and https:// addresses are opened\n";
    return;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // xdg-open reads nothing and its chatter must not mix into our standard output.
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  std::string program = "xdg-open";
  std::string argument = url;
  char* argv[] = {program.data(), argument.data(), nullptr};
  pid_t pid = 0;
  const int err = posix_spawnp(&pid, "xdg-open", &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  if (err != 0) {
    std::cerr << "pellimore: could not start xdg-open: " << std::strerror(err) << '\n';
    return;
  }
  // The browser may take its time; wait for it off the main thread so that no zombie is left behind.
  std::thread([pid] {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
}

Application& Application::sharedApplication() {
  static Application application;  // stateless: the platform holds what it needs
  return application;
}

void Application::openURL(const URL& url) {
  if (!Platform::exists()) {
    std::cerr << "pellimore: no platform to open " << url.string << '\n';
    return;
  }
  Platform& platform = Platform::current();
  platform.observer().urlOpened(url.string);
  platform.urlOpener().open(url.string);
}

}  // namespace kit
