#pragma once
// One window app per settings store: a second start raises the window that runs instead of fighting it
// over the store and the audio device. The first start holds a lock next to the store (a file lock, so
// it goes with the process however it ends) and owns the bus name io.github.pellimore.Pellimore, on which
// org.freedesktop.Application.Activate raises its window. The headless host is not single-instance:
// tests run many at once.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "host/window/DesktopBus.h"

namespace window {

class InstanceLock {
 public:
  enum class State { Held, HeldElsewhere, Unavailable };

  // Tries to take the lock at `store` + ".lock".
  explicit InstanceLock(const std::filesystem::path& store);
  ~InstanceLock();
  InstanceLock(const InstanceLock&) = delete;
  InstanceLock& operator=(const InstanceLock&) = delete;

  [[nodiscard]] State state() const { return m_state; }
  [[nodiscard]] const std::filesystem::path& path() const { return m_path; }
  [[nodiscard]] const std::string& why() const { return m_why; }  // when Unavailable

 private:
  std::filesystem::path m_path;
  int m_fd = -1;
  State m_state = State::Unavailable;
  std::string m_why;
};

// The running instance asked to raise its window: true when it answered.
bool activateRunningInstance(std::string& error);

// Owns the app's bus name and answers Activate by running `raise` on the main thread.
class InstanceName {
 public:
  InstanceName(DesktopBus& bus, std::function<void()> raise);
  ~InstanceName();
  InstanceName(const InstanceName&) = delete;
  InstanceName& operator=(const InstanceName&) = delete;

 private:
  DesktopBus& m_bus;
  std::function<void()> m_raise;
  GDBusConnection* m_connection = nullptr;  // bus thread
  guint m_object = 0;
  guint m_name = 0;
};

}  // namespace window
