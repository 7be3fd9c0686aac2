// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A private D-Bus message bus for a test (a dbus-daemon with a configuration of the test's own, listening
// in the test's folder), and the services a test puts on it: real daemons, python3-dbusmock templates, a
// monitor that records what goes over the bus. Nothing reaches the machine's own buses.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tests/e2e/support/Process.h"

namespace e2e {

class PrivateBus {
 public:
  enum class Kind { Session, System };

  // Starts the bus in `dir`. Null, with the reason in `why`, when dbus-daemon is not installed (`missing`
  // is then set) or does not come up.
  static std::unique_ptr<PrivateBus> start(Kind kind, const std::filesystem::path& dir, std::string& why, bool& missing);
  ~PrivateBus();
  PrivateBus(const PrivateBus&) = delete;
  PrivateBus& operator=(const PrivateBus&) = delete;

  [[nodiscard]] const std::string& address() const { return m_address; }
  // The environment that points a client at this bus (and at no other of its kind).
  [[nodiscard]] Env env() const;

  // Starts a python3-dbusmock template (e.g. "logind", "notification_daemon") and waits for its name.
  bool mock(const std::string& templateName, const std::string& busName, std::string& why);
  // Starts `argv` as a service and waits for `busName` to appear.
  bool service(const std::vector<std::string>& argv, const Env& env, const std::string& busName, std::string& why);
  // Records every message matching `rule` from now on; monitored() reads what was recorded.
  bool monitor(const std::string& rule, std::string& why);
  [[nodiscard]] std::string monitored() const;
  // `gdbus call` on this bus; the printed result, or none when the call failed.
  std::optional<std::string> call(const std::string& dest, const std::string& path, const std::string& method,
                                  const std::vector<std::string>& args = {}) const;
  bool waitForName(const std::string& name, milliseconds limit) const;

  // Where python3-dbusmock lives: the system's python, not one a user put first on PATH.
  static std::filesystem::path python();

 private:
  PrivateBus() = default;

  Kind m_kind = Kind::Session;
  std::filesystem::path m_dir;
  std::string m_address;
  std::unique_ptr<Process> m_daemon;
  std::vector<std::unique_ptr<Process>> m_services;
  std::filesystem::path m_monitorLog;
};

// Counts the non-overlapping occurrences of `what` in `text`.
int occurrences(const std::string& text, const std::string& what);

}  // namespace e2e
