// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One window app per settings store: a second start raises the window that runs instead of fighting it
// over the store and the audio device. The first start holds a lock next to the store (a file lock, so
// it goes with the process however it ends) and owns a bus name made from the store's path
// (instanceBusName), on which org.freedesktop.Application.Activate raises its window: a start on store B
// raises the window on B, never the one on A. The second start hands on the activation token its launcher
// gave it (XDG_ACTIVATION_TOKEN) as Activate's "activation-token": a Wayland compositor brings a window to
// the front only for a token that comes from the person's input. The first window also owns io.github.pellimore.Pellimore,
// the app's own name. The headless host is not single-instance: tests run many at once.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "host/window/DesktopBus.h"
#include "platform/core/Result.h"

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

// The bus name of the window on `store`: the app's name and a last element made from the store's
// absolute path ("io.github.pellimore.Pellimore.S" and 16 hexadecimal digits).
std::string instanceBusName(const std::filesystem::path& store);

// The instance running on `store` asked to raise its window, with the launcher's activation token when
// there is one (empty: none): done when it answered as one of ours, else why not.
kit::Result<void> activateRunningInstance(const std::filesystem::path& store, const std::string& activationToken = {});

// Activate's platform data: its "activation-token" when that is a string, else empty.
std::string activationTokenOf(GVariant* platformData);

// Owns the bus name of `store`'s window (and the app's name, when free) and answers Activate by
// running `raise` on the main thread with the caller's activation token (empty when it gave none).
class InstanceName {
 public:
  InstanceName(DesktopBus& bus, const std::filesystem::path& store, std::function<void(const std::string&)> raise);
  ~InstanceName();
  InstanceName(const InstanceName&) = delete;
  InstanceName& operator=(const InstanceName&) = delete;

 private:
  DesktopBus& m_bus;
  std::function<void(const std::string&)> m_raise;
  GDBusConnection* m_connection = nullptr;  // bus thread
  guint m_object = 0;
  guint m_name = 0;
  guint m_storeName = 0;
};

}  // namespace window
