// SPDX-License-Identifier: GPL-3.0-or-later
#include "host/window/SingleInstance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <chrono>
#include <cstring>
#include <iostream>
#include <thread>

#include "host/window/AppId.h"
#include "host/window/BusReply.h"
#include "platform/core/Log.h"

namespace window {

namespace {

// Settles which start owns a store and carries a request to come forward from a later start to the
// window already running. A lock beside the store picks the owner, while a hash of the store's
// path gives both processes the same bus name without any contact between them. The later start
// makes a blocking call to Activate on a connection of its own and retries while that name has no
// owner. In the owner, the call arrives on the bus thread, which queues the raise for the main
// thread and answers at once.
constexpr const char* kObjectPath = "/io/github/pellimore/Pellimore";
constexpr const char* kInterface = "org.freedesktop.Application";
constexpr const char* kIntrospection =
    "<node><interface name='org.freedesktop.Application'>"
    "<method name='Activate'><arg type='a{sv}' name='platform_data' direction='in'/></method>"
    "</interface></node>";

}  // namespace

std::string instanceBusName(const std::filesystem::path& store) {
  std::error_code ec;
  std::filesystem::path where = std::filesystem::absolute(store, ec);
  if (ec) where = store;
  // Resolves links and dot segments even when the store does not exist yet, so /a/../s and /s hash
  // alike. On failure the absolute path stands.
  if (const auto canonical = std::filesystem::weakly_canonical(where, ec); !ec) where = canonical;
  // FNV-1a: stable across builds and runs, as a name both starts must agree on has to be.
  std::uint64_t hash = 14695981039346656037ull;
  for (const unsigned char c : where.string()) {
    hash ^= c;
    hash *= 1099511628211ull;
  }
  // Sixteen zero-padded digits and the terminator: a hash of 0x1f gives 000000000000001f.
  char digits[17];
  std::snprintf(digits, sizeof digits, "%016llx", static_cast<unsigned long long>(hash));
  // The S is needed because an element of a well-known bus name may not begin with a digit.
  return std::string(kAppId) + ".S" + digits;
}

InstanceLock::InstanceLock(const std::filesystem::path& store) : m_path(store.string() + ".lock") {
  std::error_code ec;
  // A failure here is not looked at, as the open below then fails and supplies the reason.
  if (store.has_parent_path()) std::filesystem::create_directories(store.parent_path(), ec);
  // Without O_CLOEXEC a program started from this one would inherit the descriptor and could keep
  // the lock after this process ends. A symbolic link at the lock's path makes the open fail,
  // leaving the state Unavailable.
  m_fd = ::open(m_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
  if (m_fd < 0) {
    m_why = std::strerror(errno);
    return;
  }
  if (::flock(m_fd, LOCK_EX | LOCK_NB) == 0) {
    m_state = State::Held;
    return;
  }
  // Saved first, since later calls may overwrite errno.
  const int err = errno;
  m_state = err == EWOULDBLOCK ? State::HeldElsewhere : State::Unavailable;
  m_why = std::strerror(err);
  ::close(m_fd);
  // Keeps the destructor from closing a descriptor number that may by then belong to something
  // else.
  m_fd = -1;
}

InstanceLock::~InstanceLock() {
  // The file stays: removing it would let a third start lock a new file while a second waits on this one.
  if (m_fd >= 0) ::close(m_fd);
}

std::string activationTokenOf(GVariant* platformData) {
  if (!platformData || !g_variant_is_of_type(platformData, G_VARIANT_TYPE_VARDICT)) return {};
  // The lookup gives null for a missing key and for a value that is not a string, so both end as
  // an empty token.
  VariantRef token(g_variant_lookup_value(platformData, "activation-token", G_VARIANT_TYPE_STRING));
  return token ? g_variant_get_string(token.v, nullptr) : std::string();
}

kit::Result<void> activateRunningInstance(const std::filesystem::path& store, const std::string& activationToken) {
  const std::string name = instanceBusName(store);
  const auto address = DesktopBus::address(Bus::Session);
  if (!address) return kit::fail("no session bus");
  ErrorRef e;
  GDBusConnection* c = g_dbus_connection_new_for_address_sync(
      address->c_str(),
      static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                        G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
      nullptr, nullptr, e.out());
  if (!c) return kit::fail(e.message());
  g_dbus_connection_set_exit_on_close(c, FALSE);
  // The running instance takes its name a moment after its lock: a start right after it waits for that.
  bool done = false;
  std::string error;
  // Twenty tries with 100 ms pauses: about two seconds of waiting, besides the time the calls
  // take.
  for (int attempt = 0; attempt < 20 && !done; ++attempt) {
    GVariantBuilder data;
    // Built anew on each try, because g_variant_new consumes the builder.
    g_variant_builder_init(&data, G_VARIANT_TYPE("a{sv}"));
    if (!activationToken.empty())
      g_variant_builder_add(&data, "{sv}", "activation-token", g_variant_new_string(activationToken.c_str()));
    ErrorRef callError;
    VariantRef reply(g_dbus_connection_call_sync(c, name.c_str(), kObjectPath, kInterface, "Activate",
                                                 g_variant_new("(a{sv})", &data), nullptr,
                                                 G_DBUS_CALL_FLAGS_NO_AUTO_START, DesktopBus::kCallTimeoutMs,
                                                 nullptr, callError.out()));
    done = static_cast<bool>(reply);
    if (done) {
      // An answer of another shape comes from something else than a window of ours.
      if (const auto nothing = reply::nothing(reply.v); !nothing) {
        error = "the running instance gave " + nothing.error().message;
        done = false;
      }
      break;
    }
    {
      error = callError.message();
      // Only a name without an owner is worth waiting for; any other error ends the loop at once.
      if (!g_error_matches(callError.e, G_DBUS_ERROR, G_DBUS_ERROR_SERVICE_UNKNOWN) &&
          !g_error_matches(callError.e, G_DBUS_ERROR, G_DBUS_ERROR_NAME_HAS_NO_OWNER))
        break;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
  }
  g_dbus_connection_close_sync(c, nullptr, nullptr);
  g_object_unref(c);
  if (!done) return kit::fail(error);
  return {};
}

InstanceName::InstanceName(DesktopBus& bus, const std::filesystem::path& store,
                           std::function<void(const std::string&)> raise)
    : m_bus(bus), m_raise(std::move(raise)) {
  m_bus.post(Bus::Session, [this, storeName = instanceBusName(store)](GDBusConnection* c) {
    if (!c) return;  // the lock still keeps a second instance off the store
    static const GDBusInterfaceVTable vtable = {
        [](GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method, GVariant* parameters,
           GDBusMethodInvocation* invocation, gpointer data) {
          auto* self = static_cast<InstanceName*>(data);
          if (std::strcmp(method, "Activate") == 0) {
            // The introspection data makes GDBus refuse any other signature than (a{sv}).
            VariantRef platformData(g_variant_get_child_value(parameters, 0));
            // The queued job holds copies of the callback and the token, so it does not depend on
            // this object or the message still existing.
            self->m_bus.toMain([raise = self->m_raise, token = activationTokenOf(platformData.v)] { raise(token); });
          }
          g_dbus_method_invocation_return_value(invocation, nullptr);
        },
        nullptr, nullptr, {}};
    ErrorRef error;
    GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kIntrospection, error.out());
    if (!node) return;
    m_object = g_dbus_connection_register_object(c, kObjectPath, node->interfaces[0], &vtable, this, nullptr, error.out());
    g_dbus_node_info_unref(node);
    if (!m_object) {
      /* TRANSLATORS: %s is the D-Bus error. */
      kit::logNoticeQuietly(kit::Message("a second start cannot raise this window (%s)", error.message()));
      return;
    }
    m_connection = c;
    // Names come after the object: a caller that found the name but no Activate would get an error
    // it does not retry.
    m_storeName = g_bus_own_name_on_connection(c, storeName.c_str(), G_BUS_NAME_OWNER_FLAGS_DO_NOT_QUEUE, nullptr,
                                               nullptr, nullptr, nullptr);
    // When another store's window owns this name, the request fails without queueing, and this
    // window stays reachable by its store name.
    m_name = g_bus_own_name_on_connection(c, kAppId, G_BUS_NAME_OWNER_FLAGS_DO_NOT_QUEUE, nullptr, nullptr, nullptr,
                                          nullptr);
  });
}

InstanceName::~InstanceName() {
  // Waits for the bus thread, so the registered handler cannot be left with a pointer to a
  // destroyed object. An id of zero marks a step that setup never reached.
  m_bus.postAndWait(Bus::Session, [this](GDBusConnection*) {
    if (m_name) g_bus_unown_name(m_name);
    if (m_storeName) g_bus_unown_name(m_storeName);
    if (m_object) g_dbus_connection_unregister_object(m_connection, m_object);
    m_name = m_storeName = m_object = 0;
  });
}

}  // namespace window
