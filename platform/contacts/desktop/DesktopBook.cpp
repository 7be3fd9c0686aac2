// evolution-data-server's address books, read with libebook: the source registry lists the books the
// user enabled, each is opened with an EBookClient and its contacts are handed over as vCards.
#include <libebook/libebook.h>

#include <cstring>
#include <string>

#include "platform/contacts/DesktopBookModule.h"

namespace {

void setError(char* error, std::size_t size, const std::string& text) {
  if (!error || size == 0) return;
  std::strncpy(error, text.c_str(), size - 1);
  error[size - 1] = '\0';
}

}  // namespace

extern "C" {

__attribute__((visibility("default"))) unsigned pellimore_desktop_book_abi_version(void) {
  return PELLIMORE_DESKTOP_BOOK_ABI_VERSION;
}

__attribute__((visibility("default"))) int pellimore_desktop_book_read(pellimore_desktop_book_sink sink,
                                                                      void* context, char* error, std::size_t error_size) {
  GError* failure = nullptr;
  // libedataserver talks over GLib's shared session-bus connection, which by default ends the process
  // when the bus goes: the app should rather lose its address book than its life.
  if (GDBusConnection* session = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &failure)) {
    g_dbus_connection_set_exit_on_close(session, FALSE);
    g_object_unref(session);
  } else {
    setError(error, error_size, failure ? failure->message : "no session bus");
    if (failure) g_error_free(failure);
    return -1;
  }
  ESourceRegistry* registry = e_source_registry_new_sync(nullptr, &failure);
  if (!registry) {
    setError(error, error_size, failure ? failure->message : "no source registry");
    if (failure) g_error_free(failure);
    return -1;
  }
  int books = 0;
  GList* sources = e_source_registry_list_enabled(registry, E_SOURCE_EXTENSION_ADDRESS_BOOK);
  EBookQuery* everyone = e_book_query_any_field_contains("");
  char* query = e_book_query_to_string(everyone);
  for (GList* s = sources; s; s = s->next) {
    // Not waiting for the backend to call itself connected (a local book never does): its contacts are there.
    EClient* client = e_book_client_connect_sync(E_SOURCE(s->data), static_cast<guint32>(-1), nullptr, nullptr);
    if (!client) continue;  // a book whose backend cannot start: the others are still listed
    GSList* contacts = nullptr;
    if (e_book_client_get_contacts_sync(E_BOOK_CLIENT(client), query, &contacts, nullptr, nullptr)) {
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
  return books;
}

}  // extern "C"
