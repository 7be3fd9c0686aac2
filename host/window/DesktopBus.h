// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The desktop's message buses (the session bus and the system bus), reached from a thread of their own so
// that the window never waits on a service. Jobs run there in the order they were posted; what a job
// wants done in the window is handed back and runs when the main thread drains it.
//
// A bus that cannot be reached gives a job a null connection: every service built on it falls back to
// what the app does without it. The connections are made on first use, to the addresses the environment
// names (DBUS_SESSION_BUS_ADDRESS, DBUS_SYSTEM_BUS_ADDRESS) or the standard sockets; never by starting a
// bus of our own (D-Bus autolaunch), which would leave a stray daemon behind.
#include <gio/gio.h>

#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace window {

enum class Bus { Session, System };

class DesktopBus {
 public:
  using Job = std::function<void(GDBusConnection* connection)>;

  enum class Thread { StartsNow, StartsLater };
  // `wake` is called on the bus thread whenever something was handed to the main thread. A bus thread that
  // starts later starts at start(); jobs posted before wait for it.
  explicit DesktopBus(std::function<void()> wake, Thread thread = Thread::StartsNow);
  // Runs the jobs already posted (each call they make is bounded by kCallTimeoutMs), then closes the buses.
  ~DesktopBus();
  DesktopBus(const DesktopBus&) = delete;
  DesktopBus& operator=(const DesktopBus&) = delete;

  static constexpr int kCallTimeoutMs = 2000;

  // Starts the bus thread if it has not started (postAndWait and the destructor start it too). The window
  // starts it once its first frame is up: the services' first jobs (connecting, asking for the bus name,
  // the battery, the address books) would otherwise take a slow phone's core from that frame.
  void start();

  // Runs `job` on the bus thread with the connection to `bus`, or null when it cannot be reached.
  void post(Bus bus, Job job);
  // Posts `job` and waits until it has run, and with it every job posted before. An object whose jobs
  // reach back to it calls this on its way out.
  void postAndWait(Bus bus, Job job);
  // From any thread: runs `job` on the main thread at its next drain().
  void toMain(std::function<void()> job);
  // On the main thread: runs what the bus thread handed over.
  void drain();
  // The bus thread's main context, for signal subscriptions and exported objects made in a job.
  [[nodiscard]] GMainContext* context() const { return m_context; }

  // The address of `bus` from the environment or the standard socket; nothing when there is none.
  static std::optional<std::string> address(Bus bus);

 private:
  void run();
  GDBusConnection* connection(Bus bus);

  std::function<void()> m_wake;
  GMainContext* m_context = nullptr;
  GMainLoop* m_loop = nullptr;
  GDBusConnection* m_session = nullptr;
  GDBusConnection* m_system = nullptr;
  bool m_triedSession = false;
  bool m_triedSystem = false;
  std::mutex m_mutex;
  std::deque<std::function<void()>> m_forMain;
  std::thread m_thread;
};

// A GVariant reference that is dropped at the end of its scope.
struct VariantRef {
  GVariant* v = nullptr;
  VariantRef() = default;
  explicit VariantRef(GVariant* p) : v(p) {}
  VariantRef(const VariantRef&) = delete;
  VariantRef& operator=(const VariantRef&) = delete;
  ~VariantRef() {
    if (v) g_variant_unref(v);
  }
  explicit operator bool() const { return v != nullptr; }
};

// A GError that is freed at the end of its scope.
struct ErrorRef {
  GError* e = nullptr;
  ErrorRef() = default;
  ErrorRef(const ErrorRef&) = delete;
  ErrorRef& operator=(const ErrorRef&) = delete;
  ~ErrorRef() {
    if (e) g_error_free(e);
  }
  [[nodiscard]] std::string message() const { return e ? e->message : "unknown error"; }
  GError** out() { return &e; }
};

}  // namespace window
