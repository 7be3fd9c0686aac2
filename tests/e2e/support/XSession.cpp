// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/e2e/support/XSession.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <thread>

namespace e2e {

// Runs a private Xvfb and drives its windows through command-line tools. start() launches the
// server and learns its display number over a pipe; env() turns that number into the environment
// which each later xdotool or import call is run with. Window ids come from findWindow() as text
// and are handed back to the input and capture methods. Nothing is cached between calls, so a
// caller looks the window up first and then acts on it.
std::unique_ptr<XServer> XServer::start(std::string& why, bool& missing) { return start(why, missing, "1280x1024"); }

std::unique_ptr<XServer> XServer::start(std::string& why, bool& missing, const std::string& size) {
  missing = false;
  const auto xvfb = findProgram("Xvfb");
  if (xvfb.empty()) {
    missing = true;
    why = "Xvfb is not installed";
    return nullptr;
  }
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) {
    why = "pipe failed";
    return nullptr;
  }
  // From here on each early return destroys `server`, whose destructor stops an Xvfb that has
  // started but stayed silent.
  std::unique_ptr<XServer> server(new XServer());
  try {
    // -displayfd: the server takes the first free display number and writes it to descriptor 3.
    server->m_server = std::make_unique<Process>(
        std::vector<std::string>{xvfb.string(), "-displayfd", "3", "-screen", "0", size + "x24", "-nolisten", "tcp",
                                 "-noreset"},
        Env{}, "/dev/null", fds[1]);
  } catch (const std::exception& e) {
    ::close(fds[0]);
    ::close(fds[1]);
    why = e.what();
    return nullptr;
  }
  ::close(fds[1]);
  std::string number;
  // With our copy of the write end closed, an Xvfb that dies gives end of file here, and the loop
  // breaks at once instead of using up its 15 seconds.
  pollfd p{fds[0], POLLIN, 0};
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(15);
  // The number may arrive in pieces, so only the newline proves it complete: "1" and then "2\n"
  // make display ":12".
  while (std::chrono::steady_clock::now() < until && number.find('\n') == std::string::npos) {
    if (::poll(&p, 1, 100) > 0) {
      char buf[32];
      const ssize_t n = ::read(fds[0], buf, sizeof buf);
      if (n <= 0) break;
      number.append(buf, static_cast<std::size_t>(n));
    }
  }
  ::close(fds[0]);
  if (number.find('\n') == std::string::npos) {
    why = "Xvfb did not report its display";
    return nullptr;
  }
  number.erase(number.find('\n'));
  server->m_display = ":" + number;
  return server;
}

// SIGTERM comes first so that Xvfb can clean up after itself; SIGKILL follows after three seconds.
// m_server is null when the process could not be started.
XServer::~XServer() {
  if (m_server) {
    m_server->signal(SIGTERM);
    if (!m_server->wait(milliseconds(3000))) m_server->signal(SIGKILL);
  }
}

Env XServer::env() const {
  // Without a session bus, D-Bus would try to start one for every client: an unreachable address fails at once.
  // Nor the machine's system bus: a test that wants logind brings its own.
  return {{"DISPLAY", m_display}, {"DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/pellimore-e2e"},
          {"DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/pellimore-e2e"}, {"WAYLAND_DISPLAY", ""},
          {"SDL_VIDEODRIVER", "x11"}};
}

bool XServer::xdotool(std::vector<std::string> args) const {
  args.insert(args.begin(), "xdotool");
  return run(args, milliseconds(10000), env()).status == 0;
}

// The search runs at least once, even with a limit of zero. `title` becomes part of a regular
// expression, so its special characters act as such. When several windows match, the first id
// printed is taken.
std::optional<std::string> XServer::findWindow(const std::string& title, milliseconds limit) const {
  const auto until = std::chrono::steady_clock::now() + limit;
  do {
    const auto r = run({"xdotool", "search", "--onlyvisible", "--name", "^" + title + "$"}, milliseconds(5000), env());
    if (r.status == 0) {
      const std::string id = r.output.substr(0, r.output.find('\n'));
      if (!id.empty()) return id;
    }
    std::this_thread::sleep_for(milliseconds(100));
  } while (std::chrono::steady_clock::now() < until);
  return std::nullopt;
}

bool XServer::click(const std::string& window, int x, int y) const {
  return xdotool({"mousemove", "--window", window, std::to_string(x), std::to_string(y), "click", "1"});
}

bool XServer::scroll(const std::string& window, int x, int y, int notches) const {
  if (notches == 0) return true;
  // X reports the wheel as buttons: 4 is up, 5 is down. So `notches` of -3 clicks button 4 three
  // times.
  return xdotool({"mousemove", "--window", window, std::to_string(x), std::to_string(y), "click", "--repeat",
                  std::to_string(std::abs(notches)), "--delay", "40", notches > 0 ? "5" : "4"});
}

bool XServer::type(const std::string& window, const std::string& text) const {
  return xdotool({"windowfocus", "--sync", window}) && xdotool({"type", "--delay", "40", text});
}

bool XServer::keys(const std::string& window, const std::vector<std::string>& names) const {
  std::vector<std::string> args{"key", "--delay", "40"};
  args.insert(args.end(), names.begin(), names.end());
  return xdotool({"windowfocus", "--sync", window}) && xdotool(std::move(args));
}

Image XServer::capture(const std::string& window, const std::filesystem::path& scratch) const {
  // Each capture overwrites the same file in `scratch`, so captures running side by side need
  // separate folders.
  const auto file = scratch / "capture.png";
  const auto r = run({"import", "-window", window, "png:" + file.string()}, milliseconds(10000), env());
  if (r.status != 0) return {};
  return Image::fromPng(file);
}

}  // namespace e2e
