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
#include <vector>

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

// The session bus reached (within the call's time), and told not to end the process when it goes:
// libedataserver talks over GLib's shared connection, which by default does, and the app should rather
// lose its address book than its life.
bool sessionBus(const int* stop, std::string& why) {
  GError* failure = nullptr;
  GDBusConnection* session = nullptr;
  {
    BoundedCall call(stop);
    session = g_bus_get_sync(G_BUS_TYPE_SESSION, call.get(), &failure);
  }
  if (!session) {
    // Stopped while the bus was still being reached (a slow machine at quit): that is a stop, not a failure.
    why = stopped(stop) ? "stopped" : failure ? failure->message : "no session bus";
    if (failure) g_error_free(failure);
    return false;
  }
  g_dbus_connection_set_exit_on_close(session, FALSE);
  g_object_unref(session);
  return true;
}

// The books the user enabled, each connected (a book's backend is not waited for to call itself
// connected: a local book never does, and its contacts are there all the same). A book whose backend
// cannot start or answer is left out: the others are still listed.
std::vector<EBookClient*> connectBooks(ESourceRegistry* registry, const int* stop) {
  std::vector<EBookClient*> books;
  GList* sources = e_source_registry_list_enabled(registry, E_SOURCE_EXTENSION_ADDRESS_BOOK);
  for (GList* s = sources; s && !stopped(stop); s = s->next) {
    EClient* client = nullptr;
    {
      BoundedCall call(stop);
      client = e_book_client_connect_sync(E_SOURCE(s->data), static_cast<guint32>(-1), call.get(), nullptr);
    }
    if (client) books.push_back(E_BOOK_CLIENT(client));
  }
  g_list_free_full(sources, g_object_unref);
  return books;
}

// Every contact of `books` to `sink`; how many books could be read.
int readBooks(const std::vector<EBookClient*>& books, pellimore_desktop_book_sink sink, void* context, const int* stop) {
  EBookQuery* everyone = e_book_query_any_field_contains("");
  char* query = e_book_query_to_string(everyone);
  int read = 0;
  for (EBookClient* book : books) {
    if (stopped(stop)) break;
    GSList* contacts = nullptr;
    bool ok = false;
    {
      BoundedCall call(stop);
      ok = e_book_client_get_contacts_sync(book, query, &contacts, call.get(), nullptr);
    }
    if (!ok) continue;
    ++read;
    for (GSList* c = contacts; c; c = c->next) {
      char* vcard = e_vcard_to_string(E_VCARD(c->data), EVC_FORMAT_VCARD_30);
      if (vcard) sink(context, vcard, std::strlen(vcard));
      g_free(vcard);
    }
    g_slist_free_full(contacts, g_object_unref);
  }
  g_free(query);
  e_book_query_unref(everyone);
  return read;
}

void releaseBooks(std::vector<EBookClient*>& books) {
  for (EBookClient* book : books) g_object_unref(book);
  books.clear();
}

// A view on each book that says only that something changed: no contact is sent with the signal's
// first round (the books were just read), and of each changed one only its UID.
class ChangeWatch {
 public:
  ChangeWatch(const std::vector<EBookClient*>& books, const int* stop) {
    EBookQuery* everyone = e_book_query_any_field_contains("");
    char* query = e_book_query_to_string(everyone);
    GSList* fields = g_slist_append(nullptr, const_cast<char*>(e_contact_field_name(E_CONTACT_UID)));
    for (EBookClient* book : books) {
      EBookClientView* view = nullptr;
      bool made = false;
      {
        BoundedCall call(stop);
        made = e_book_client_get_view_sync(book, query, &view, call.get(), nullptr);
      }
      if (!made || !view) continue;
      e_book_client_view_set_flags(view, E_BOOK_CLIENT_VIEW_FLAGS_NONE, nullptr);
      e_book_client_view_set_fields_of_interest(view, fields, nullptr);
      for (const char* signal : {"objects-added", "objects-modified", "objects-removed"})
        g_signal_connect(view, signal, G_CALLBACK(+[](EBookClientView*, gpointer, gpointer self) {
                           static_cast<ChangeWatch*>(self)->m_changed = true;
                         }),
                         this);
      GError* failure = nullptr;
      e_book_client_view_start(view, &failure);
      if (failure) {
        g_error_free(failure);
        g_object_unref(view);
        continue;
      }
      m_views.push_back(view);
    }
    g_slist_free(fields);
    g_free(query);
    e_book_query_unref(everyone);
  }
  ~ChangeWatch() {
    for (EBookClientView* view : m_views) {
      // Not stopped first (a call that waits for its answer, unbounded): letting go of the view tells the
      // service to drop it, without waiting for an answer, which matters at quit.
      g_signal_handlers_disconnect_by_data(view, this);
      g_object_unref(view);
    }
  }
  ChangeWatch(const ChangeWatch&) = delete;
  ChangeWatch& operator=(const ChangeWatch&) = delete;

  [[nodiscard]] bool watching() const { return !m_views.empty(); }
  // Runs `context` until a book changed and the changes stopped coming for a moment (a sync brings many
  // at once: they are read once), or until stopped; whether a book changed.
  bool waitForChange(GMainContext* context, const int* stop) {
    using Clock = std::chrono::steady_clock;
    constexpr auto kQuiet = std::chrono::milliseconds(150), kAtMost = std::chrono::milliseconds(1500);
    while (!stopped(stop) && !m_changed) g_main_context_iteration(context, TRUE);
    if (!m_changed) return false;
    const auto first = Clock::now();
    auto last = first;
    for (;;) {
      m_changed = false;
      while (!stopped(stop) && !m_changed && Clock::now() - last < kQuiet && Clock::now() - first < kAtMost)
        g_main_context_iteration(context, TRUE);
      if (stopped(stop)) return false;
      if (!m_changed) return true;
      last = Clock::now();
      if (last - first >= kAtMost) return true;
    }
  }

 private:
  std::vector<EBookClientView*> m_views;
  bool m_changed = false;  // this thread's: signals come on its context
};

}  // namespace

extern "C" {

__attribute__((visibility("default"))) unsigned pellimore_desktop_book_abi_version(void) {
  return PELLIMORE_DESKTOP_BOOK_ABI_VERSION;
}

__attribute__((visibility("default"))) int pellimore_desktop_book_read(pellimore_desktop_book_sink sink, void* context,
                                                                      const int* stop, char* error, std::size_t error_size) {
  std::string why;
  if (!sessionBus(stop, why)) {
    setError(error, error_size, why);
    return -1;
  }
  ESourceRegistry* registry = sourceRegistry(stop, why);
  if (!registry) {
    setError(error, error_size, why);
    return -1;
  }
  std::vector<EBookClient*> books = connectBooks(registry, stop);
  const int read = readBooks(books, sink, context, stop);
  releaseBooks(books);
  g_object_unref(registry);
  if (stopped(stop)) {
    setError(error, error_size, "stopped");
    return -1;
  }
  return read;
}

__attribute__((visibility("default"))) int pellimore_desktop_book_follow(pellimore_desktop_book_sink sink,
                                                                        pellimore_desktop_book_ready ready, void* context,
                                                                        const int* stop, char* error, std::size_t error_size) {
  std::string why;
  if (!sessionBus(stop, why)) {
    setError(error, error_size, why);
    return -1;
  }
  // The views' signals come on this thread's own context, run below while waiting for a change.
  GMainContext* own = g_main_context_new();
  g_main_context_push_thread_default(own);
  GSource* tick = g_timeout_source_new(20);  // wakes the waits to look at `stop` and the clock
  g_source_set_callback(tick, [](gpointer) -> gboolean { return G_SOURCE_CONTINUE; }, nullptr, nullptr);
  g_source_attach(tick, own);
  int result = -1;
  ESourceRegistry* registry = sourceRegistry(stop, why);
  if (registry) {
    std::vector<EBookClient*> books = connectBooks(registry, stop);
    {
      // Watched before the first reading, so that no change falls between the two.
      ChangeWatch watch(books, stop);
      int read = readBooks(books, sink, context, stop);
      if (!stopped(stop)) ready(context, read);
      if (!watch.watching() && !stopped(stop)) {
        why = "the address books cannot be watched for changes";
        result = read;
      } else {
        while (watch.waitForChange(own, stop)) {
          read = readBooks(books, sink, context, stop);
          if (stopped(stop)) break;
          ready(context, read);
        }
        why = "stopped";
      }
    }
    releaseBooks(books);
    g_object_unref(registry);
  }
  g_source_destroy(tick);
  g_source_unref(tick);
  g_main_context_pop_thread_default(own);
  g_main_context_unref(own);
  if (stopped(stop)) why = "stopped";
  if (result < 0 || stopped(stop)) {
    setError(error, error_size, why);
    return -1;
  }
  return result;
}

}  // extern "C"
