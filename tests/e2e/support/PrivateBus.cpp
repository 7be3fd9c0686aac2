// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/e2e/support/PrivateBus.h"

#include <fstream>
#include <thread>

#include "tests/e2e/support/Waiting.h"

namespace e2e {

namespace fs = std::filesystem;

// Runs a dbus-daemon on a socket in the test's folder and starts other processes against it.
// start() writes the configuration, spawns the daemon and hands the bus out only once its socket
// exists. mock() goes through service(), and service() and monitor() each keep their process in
// m_services and wait for a sign that it is up before returning. Clients find the bus through
// env() or the explicit m_address.
fs::path PrivateBus::python() {
  for (const char* p : {"/usr/bin/python3", "/bin/python3"})
    if (fs::exists(p)) return p;
  return findProgram("python3");
}

std::unique_ptr<PrivateBus> PrivateBus::start(Kind kind, const fs::path& dir, std::string& why, bool& missing) {
  missing = false;
  const fs::path daemon = findProgram("dbus-daemon");
  // gdbus and dbus-monitor are used only by later methods, but checking here lets a test learn at
  // the start that it cannot run.
  if (daemon.empty() || findProgram("gdbus").empty() || findProgram("dbus-monitor").empty()) {
    missing = true;
    why = "dbus-daemon, gdbus or dbus-monitor is not installed";
    return nullptr;
  }
  // The constructor is private, which make_unique could not call.
  std::unique_ptr<PrivateBus> bus(new PrivateBus());
  bus->m_kind = kind;
  // Separate folders let a session and a system bus share one `dir`.
  bus->m_dir = dir / (kind == Kind::Session ? "session-bus" : "system-bus");
  fs::create_directories(bus->m_dir);
  const fs::path socket = bus->m_dir / "bus";
  const fs::path config = bus->m_dir / "bus.conf";
  {
    // Anyone on the machine's user may own any name and send anything, and be a monitor: it is the
    // test's own bus. No service directory: nothing is started that the test did not start.
    std::ofstream out(config);
    // The block around this stream closes the file before the daemon starts, so the daemon reads a
    // complete configuration.
    out << "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
           " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
           "<busconfig>\n"
           "  <type>" << (kind == Kind::Session ? "session" : "system") << "</type>\n"
           "  <listen>unix:path=" << socket.string() << "</listen>\n"
           "  <auth>EXTERNAL</auth>\n"
           "  <policy context=\"default\">\n"
           "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
           "    <allow eavesdrop=\"true\"/>\n"
           "    <allow own=\"*\"/>\n"
           "  </policy>\n"
           "</busconfig>\n";
  }
  bus->m_address = "unix:path=" + socket.string();
  // With --nofork the daemon stays the direct child, so Process can watch and kill it by its pid.
  bus->m_daemon = std::make_unique<Process>(
      std::vector<std::string>{daemon.string(), "--config-file=" + config.string(), "--nofork", "--nopidfile"}, Env{},
      bus->m_dir / "daemon.log");
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!isSocket(socket)) {
    // A daemon that exits, say over its configuration, ends the wait at once instead of after ten
    // seconds. Returning null destroys `bus`, which also stops a daemon that is still running.
    if (std::chrono::steady_clock::now() > until || !bus->m_daemon->running()) {
      why = "dbus-daemon did not come up: " + readText(bus->m_dir / "daemon.log");
      return nullptr;
    }
    std::this_thread::sleep_for(milliseconds(10));
  }
  return bus;
}

PrivateBus::~PrivateBus() {
  // Services first (they would complain of a lost bus), then the bus.
  m_services.clear();
  m_daemon.reset();
}

// Only this kind's variable is set. A client that needs both private buses has to be given both
// environments merged.
Env PrivateBus::env() const {
  if (m_kind == Kind::Session) return {{"DBUS_SESSION_BUS_ADDRESS", m_address}};
  return {{"DBUS_SYSTEM_BUS_ADDRESS", m_address}};
}

bool PrivateBus::waitForName(const std::string& name, milliseconds limit) const {
  // gdbus gets whole seconds: 2500 ms becomes 2, and 300 ms would become 0, so it is raised to 1.
  // The two extra seconds below let gdbus give up by itself before run() kills it.
  const auto seconds = std::max<long long>(1, std::chrono::duration_cast<std::chrono::seconds>(limit).count());
  return run({"gdbus", "wait", "--address", m_address, "--timeout", std::to_string(seconds), name},
             limit + milliseconds(2000))
             .status == 0;
}

bool PrivateBus::service(const std::vector<std::string>& argv, const Env& env, const std::string& busName,
                         std::string& why) {
  Env all = this->env();
  // The caller's entries win, even over the bus address.
  for (const auto& [k, v] : env) all[k] = v;
  const fs::path log = m_dir / (busName + ".log");
  // Stored before the wait, so a service that never shows its name is still owned here and goes
  // down with the bus.
  m_services.push_back(std::make_unique<Process>(argv, all, log));
  if (waitForName(busName, milliseconds(10000))) return true;
  why = busName + " did not appear on the bus: " + readText(log);
  return false;
}

bool PrivateBus::mock(const std::string& templateName, const std::string& busName, std::string& why) {
  const fs::path py = python();
  if (py.empty()) {
    why = "python3 is not installed";
    return false;
  }
  std::vector<std::string> argv{py.string(), "-m", "dbusmock", "--template", templateName};
  // The flag picks the kind of bus; the address comes from the environment service() adds.
  if (m_kind == Kind::System) argv.emplace_back("--system");
  return service(argv, {}, busName, why);
}

bool PrivateBus::monitor(const std::string& rule, std::string& why) {
  // Call it once per bus: another call would start the same log file afresh.
  m_monitorLog = m_dir / "monitor.log";
  m_services.push_back(std::make_unique<Process>(
      std::vector<std::string>{"dbus-monitor", "--address", m_address, rule}, Env{}, m_monitorLog));
  // It is listening once it has said which name it got.
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  // Waiting here means that messages sent after the return are recorded. The start-up lines stay
  // in the log, so monitored() returns them too.
  while (readText(m_monitorLog).find("NameLost") == std::string::npos) {
    if (std::chrono::steady_clock::now() > until) {
      why = "dbus-monitor did not start: " + readText(m_monitorLog);
      return false;
    }
    std::this_thread::sleep_for(milliseconds(10));
  }
  return true;
}

std::string PrivateBus::monitored() const { return readText(m_monitorLog); }

std::optional<std::string> PrivateBus::call(const std::string& dest, const std::string& path, const std::string& method,
                                            const std::vector<std::string>& args) const {
  // gdbus's own five seconds run out before the eight given to run(). No shell is involved, so
  // each argument reaches gdbus as it stands.
  std::vector<std::string> argv{"gdbus", "call", "--address", m_address, "--dest", dest, "--object-path", path,
                                "--method", method, "--timeout", "5"};
  argv.insert(argv.end(), args.begin(), args.end());
  RunResult r = run(argv, milliseconds(8000));
  if (r.status != 0) return std::nullopt;
  return r.output;
}

// The search resumes after each hit, so "aa" occurs twice in "aaaa". `what` must not be empty, or
// the position would never advance.
int occurrences(const std::string& text, const std::string& what) {
  int n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
  return n;
}

}  // namespace e2e
