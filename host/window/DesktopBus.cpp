// SPDX-License-Identifier: GPL-3.0-or-later
#include "host/window/DesktopBus.h"

#include <sys/stat.h>

#include <cstdlib>
#include <future>
#include <memory>

namespace window {

namespace {

bool isSocket(const std::string& path) {
  // stat() follows links, so a link to a socket counts; a path that cannot be read does not.
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISSOCK(st.st_mode);
}

// Keeps unset (nullopt) apart from set but empty, which address() takes as no bus at all, without
// trying the usual socket.
std::optional<std::string> fromEnvironment(const char* name) {
  const char* v = std::getenv(name);
  if (!v) return std::nullopt;
  return std::string(v);
}

}  // namespace

std::optional<std::string> DesktopBus::address(Bus bus) {
  if (bus == Bus::Session) {
    if (auto a = fromEnvironment("DBUS_SESSION_BUS_ADDRESS")) return a->empty() ? std::nullopt : a;
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime) {
      // With XDG_RUNTIME_DIR=/run/user/1000 the address is unix:path=/run/user/1000/bus.
      const std::string path = std::string(runtime) + "/bus";
      if (isSocket(path)) return "unix:path=" + path;
    }
    return std::nullopt;
  }
  if (auto a = fromEnvironment("DBUS_SYSTEM_BUS_ADDRESS")) return a->empty() ? std::nullopt : a;
  const std::string path = "/run/dbus/system_bus_socket";
  if (isSocket(path)) return "unix:path=" + path;
  return std::nullopt;
}

DesktopBus::DesktopBus(std::function<void()> wake, Thread thread) : m_wake(std::move(wake)) {
  // A context of its own, so that jobs run on the bus thread and not in the main loop. Without
  // StartsNow, posted jobs wait in it until start().
  m_context = g_main_context_new();
  m_loop = g_main_loop_new(m_context, FALSE);
  if (thread == Thread::StartsNow) start();
}

void DesktopBus::start() {
  if (!m_thread.joinable()) m_thread = std::thread([this] { run(); });
}

DesktopBus::~DesktopBus() {
  // A thread not yet started is started now, so that waiting jobs still run and there is a loop to
  // quit and a thread to join.
  start();
  // Quitting is itself a job: everything posted before it runs first.
  g_main_context_invoke(
      m_context,
      [](gpointer loop) -> gboolean {
        g_main_loop_quit(static_cast<GMainLoop*>(loop));
        return G_SOURCE_REMOVE;
      },
      m_loop);
  // The thread uses the loop, the context and the connections until it ends, so they are released
  // only after the join.
  m_thread.join();
  g_main_loop_unref(m_loop);
  g_main_context_unref(m_context);
}

void DesktopBus::run() {
  // GDBus delivers signals and asynchronous replies to the context that is the thread's default
  // when they are asked for, so this must come before any connection is made.
  g_main_context_push_thread_default(m_context);
  g_main_loop_run(m_loop);
  // The connections are closed here, on the thread whose context they belong to.
  for (GDBusConnection** c : {&m_session, &m_system}) {
    if (!*c) continue;
    // Sends what the last jobs left queued before the connection closes.
    g_dbus_connection_flush_sync(*c, nullptr, nullptr);
    g_dbus_connection_close_sync(*c, nullptr, nullptr);
    g_object_unref(*c);
    *c = nullptr;
  }
  // Sources the connections left behind (their closing) run before the context goes.
  while (g_main_context_iteration(m_context, FALSE)) {
  }
  g_main_context_pop_thread_default(m_context);
}

GDBusConnection* DesktopBus::connection(Bus bus) {
  GDBusConnection*& c = bus == Bus::Session ? m_session : m_system;
  bool& tried = bus == Bus::Session ? m_triedSession : m_triedSystem;
  // Each bus is tried once: after a failure later calls get null at once. No lock guards these
  // members, since post() calls this from its job on the bus thread.
  if (c || tried) return c;
  tried = true;
  const auto addr = address(bus);
  if (!addr) return nullptr;
  ErrorRef error;
  c = g_dbus_connection_new_for_address_sync(
      addr->c_str(),
      static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                        G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
      nullptr, nullptr, error.out());
  // With exit-on-close set, GLib would end the process when the bus goes away.
  if (c) g_dbus_connection_set_exit_on_close(c, FALSE);
  return c;
}

void DesktopBus::post(Bus bus, Job job) {
  struct Posted {
    DesktopBus* self;
    Bus bus;
    Job job;
  };
  // Same priority as the destructor's quit, so jobs run in the order posted and before it.
  g_main_context_invoke_full(
      m_context, G_PRIORITY_DEFAULT,
      [](gpointer data) -> gboolean {
        auto* p = static_cast<Posted*>(data);
        // The job gets null when the bus could not be reached, and must allow for it.
        p->job(p->self->connection(p->bus));
        return G_SOURCE_REMOVE;
      },
      std::make_unique<Posted>(Posted{this, bus, std::move(job)}).release(),  // GLib's until destroyed below
      [](gpointer data) { std::unique_ptr<Posted>(static_cast<Posted*>(data)).reset(); });
}

void DesktopBus::postAndWait(Bus bus, Job job) {
  // Without a running thread the wait below would never end.
  start();
  std::promise<void> done;
  auto finished = done.get_future();
  // Capturing by reference works because this frame stays until the job has run.
  post(bus, [&job, &done](GDBusConnection* c) {
    job(c);
    done.set_value();
  });
  finished.wait();
}

void DesktopBus::toMain(std::function<void()> job) {
  {
    std::lock_guard lock(m_mutex);
    m_forMain.push_back(std::move(job));
  }
  // Called after the lock is released, so that a wake that drains at once does not deadlock.
  if (m_wake) m_wake();
}

void DesktopBus::drain() {
  std::deque<std::function<void()>> jobs;
  {
    std::lock_guard lock(m_mutex);
    // Taking the whole queue lets the jobs run without the lock: one that calls toMain() adds to
    // the next drain.
    jobs.swap(m_forMain);
  }
  for (auto& job : jobs) job();
}

}  // namespace window
