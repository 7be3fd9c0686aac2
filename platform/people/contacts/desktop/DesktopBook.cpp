// SPDX-License-Identifier: GPL-3.0-or-later
// evolution-data-server's address books, read with libebook: the source registry lists the books the
// user enabled, each is opened with an EBookClient and its contacts are handed over as vCards.
#include <libebook/libebook.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>

#include "platform/people/contacts/DesktopBookModule.h"

namespace {

void setError(char* error, std::size_t size, const std::string& text) {
  if (!error || size == 0) return;
  std::strncpy(error, text.c_str(), size - 1);
  error[size - 1] = '\0';
}

bool stopped(const int* stop) { return stop && __atomic_load_n(stop, __ATOMIC_ACQUIRE) != 0; }

// The cancellable of one call to the service: cancelled when the call has taken its time, or when the
// reader is told to stop (looked at every 20 ms). A service that never answers (D-Bus's own timeout is
// 25 s, and libebook waits on it with no bound of its own) then costs the call's time, and quitting
// costs nothing.
class BoundedCall {
 public:
  explicit BoundedCall(const int* stop) : m_cancellable(g_cancellable_new()) {
    m_watch = std::thread([this, stop] {
      const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(PELLIMORE_DESKTOP_BOOK_CALL_MS);
      std::unique_lock lock(m_mutex);
      while (!m_done) {
        if (stopped(stop) || std::chrono::steady_clock::now() >= until) {
          g_cancellable_cancel(m_cancellable);
          return;
        }
        m_wake.wait_for(lock, std::chrono::milliseconds(20));
      }
    });
  }
  ~BoundedCall() {
    {
      std::lock_guard lock(m_mutex);
      m_done = true;
    }
    m_wake.notify_one();
    m_watch.join();
    g_object_unref(m_cancellable);
  }
  BoundedCall(const BoundedCall&) = delete;
  BoundedCall& operator=(const BoundedCall&) = delete;

  [[nodiscard]] GCancellable* get() const { return m_cancellable; }

 private:
  GCancellable* m_cancellable;
  std::mutex m_mutex;
  std::condition_variable m_wake;
  bool m_done = false;
  std::thread m_watch;
};

// The source registry, given the call's time. Its making cannot be cancelled (libedataserver waits on a
// thread of its own that gives D-Bus's 25 s to a registry that does not answer), so it is made in the
// background and waited for here, on a context of this thread's: given up on, it is left to finish there
// unseen (its answer, a few bytes, stays unclaimed).
ESourceRegistry* sourceRegistry(const int* stop, std::string& why) {
  struct Made {
    ESourceRegistry* registry = nullptr;
    GError* error = nullptr;
    bool done = false;
  };
  auto* made = new Made;  // the callback's; freed here when it has run, else left to it
  GMainContext* context = g_main_context_new();
  g_main_context_push_thread_default(context);
  e_source_registry_new(
      nullptr,
      [](GObject*, GAsyncResult* result, gpointer data) {
        auto* m = static_cast<Made*>(data);
        m->registry = e_source_registry_new_finish(result, &m->error);
        m->done = true;
      },
      made);
  GSource* tick = g_timeout_source_new(20);  // wakes the wait below to look at `stop` and the clock
  g_source_set_callback(tick, [](gpointer) -> gboolean { return G_SOURCE_CONTINUE; }, nullptr, nullptr);
  g_source_attach(tick, context);
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(PELLIMORE_DESKTOP_BOOK_CALL_MS);
  while (!made->done && !stopped(stop) && std::chrono::steady_clock::now() < until) g_main_context_iteration(context, TRUE);
  g_source_destroy(tick);
  g_source_unref(tick);
  g_main_context_pop_thread_default(context);
  g_main_context_unref(context);
  if (!made->done) {
    why = stopped(stop) ? "stopped" : "the source registry did not answer in time";
    return nullptr;
  }
  ESourceRegistry* registry = made->registry;
  if (!registry) why = made->error ? made->error->message : "no source registry";
  if (made->error) g_error_free(made->error);
  delete made;
  return registry;
}

}  // namespace

extern "C" {

__attribute__((visibility("default"))) unsigned pellimore_desktop_book_abi_version(void) {
  return PELLIMORE_DESKTOP_BOOK_ABI_VERSION;
}

__attribute__((visibility("default"))) int pellimore_desktop_book_read(pellimore_desktop_book_sink sink, void* context,
                                                                      const int* stop, char* error, std::size_t error_size) {
  GError* failure = nullptr;
  // libedataserver talks over GLib's shared session-bus connection, which by default ends the process
  // when the bus goes: the app should rather lose its address book than its life.
  GDBusConnection* session = nullptr;
  {
    BoundedCall call(stop);
    session = g_bus_get_sync(G_BUS_TYPE_SESSION, call.get(), &failure);
  }
  if (session) {
    g_dbus_connection_set_exit_on_close(session, FALSE);
    g_object_unref(session);
  } else {
    // Stopped while the bus was still being reached (a slow machine at quit): that is a stop, not a failure.
    setError(error, error_size, stopped(stop) ? "stopped" : failure ? failure->message : "no session bus");
    if (failure) g_error_free(failure);
    return -1;
  }
  std::string why;
  ESourceRegistry* registry = sourceRegistry(stop, why);
  if (!registry) {
    setError(error, error_size, why);
    return -1;
  }
  int books = 0;
  GList* sources = e_source_registry_list_enabled(registry, E_SOURCE_EXTENSION_ADDRESS_BOOK);
  EBookQuery* everyone = e_book_query_any_field_contains("");
  char* query = e_book_query_to_string(everyone);
  for (GList* s = sources; s && !stopped(stop); s = s->next) {
    // Not waiting for the backend to call itself connected (a local book never does): its contacts are there.
    EClient* client = nullptr;
    {
      BoundedCall call(stop);
      client = e_book_client_connect_sync(E_SOURCE(s->data), static_cast<guint32>(-1), call.get(), nullptr);
    }
    if (!client) continue;  // a book whose backend cannot start or answer: the others are still listed
    GSList* contacts = nullptr;
    bool read = false;
    {
      BoundedCall call(stop);
      read = e_book_client_get_contacts_sync(E_BOOK_CLIENT(client), query, &contacts, call.get(), nullptr);
    }
    if (read) {
      ++books;
      for (GSList* c = contacts; c; c = c->next) {
        char* vcard = e_vcard_to_string(E_VCARD(c->data), EVC_FORMAT_VCARD_30);
        if (vcard) sink(context, vcard, std::strlen(vcard));
        g_free(vcard);
      }
      g_slist_free_full(contacts, g_object_unref);
    }
    g_object_unref(client);
  }
  g_free(query);
  e_book_query_unref(everyone);
  g_list_free_full(sources, g_object_unref);
  g_object_unref(registry);
  if (stopped(stop)) {
    setError(error, error_size, "stopped");
    return -1;
  }
  return books;
}

}  // extern "C"
