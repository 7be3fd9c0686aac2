// SPDX-License-Identifier: GPL-3.0-or-later
// A peer on a test's private bus that answers what the test tells it to, right or wrong: it owns NAME and
// answers each method by its member name, whatever the object or interface.
//   pellimore_fake_peer ADDRESS NAME [MEMBER=ANSWER | MEMBER>SIGNAL=VALUE]...
// ANSWER is a value in GVariant's text format ("(uint32 5,)", "(handle -1,)"), which is sent as it is
// whatever the method's signature; or `fd:VALUE`, the value with one descriptor (a pipe's end) sent
// along; `error` (org.freedesktop.DBus.Error.Failed); `silence` (never answered); `huge` (four
// megabytes of bytes). MEMBER>SIGNAL=VALUE emits SIGNAL with VALUE, on the interface and object called,
// right after answering MEMBER (given more than once, each is emitted, in order). Members not named are
// refused as unknown. It says "ready" on standard output once it owns NAME.
#include <gio/gio.h>
#include <gio/gunixfdlist.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

struct Peer {
  std::map<std::string, std::string> answers;
  std::multimap<std::string, std::pair<std::string, std::string>> signals;  // member -> (signal, value)
  GDBusConnection* connection = nullptr;
};

GVariant* parsed(const std::string& text) {
  GError* error = nullptr;
  GVariant* v = g_variant_parse(nullptr, text.c_str(), nullptr, nullptr, &error);
  if (!v) {
    std::fprintf(stderr, "fake peer: cannot parse %s: %s\n", text.c_str(), error->message);
    g_error_free(error);
    return nullptr;
  }
  return g_variant_ref_sink(v);
}

// Four megabytes of bytes: far past any answer a peer should give, yet built and sent in milliseconds
// even under the sanitizers on a busy machine, so the client's bound on waiting is not what is tested.
GVariant* huge() {
  const std::string bytes(4u << 20, 'x');
  GVariant* array = g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, bytes.data(), bytes.size(), 1);
  return g_variant_ref_sink(g_variant_new_tuple(&array, 1));
}

void answer(Peer& peer, GDBusMessage* call) {
  const std::string member = g_dbus_message_get_member(call);
  const auto it = peer.answers.find(member);
  GDBusMessage* reply = nullptr;
  if (it == peer.answers.end()) {
    reply = g_dbus_message_new_method_error(call, "org.freedesktop.DBus.Error.UnknownMethod", "no such method");
  } else if (it->second == "silence") {
    return;
  } else if (it->second == "error") {
    reply = g_dbus_message_new_method_error(call, "org.freedesktop.DBus.Error.Failed", "refused");
  } else {
    std::string text = it->second;
    const bool withFd = text.rfind("fd:", 0) == 0;
    if (withFd) text = text.substr(3);
    GVariant* body = text == "huge" ? huge() : parsed(text);
    if (!body) return;
    reply = g_dbus_message_new_method_reply(call);
    g_dbus_message_set_body(reply, body);
    g_variant_unref(body);
    if (withFd) {
      int ends[2];
      if (::pipe(ends) == 0) {
        GUnixFDList* fds = g_unix_fd_list_new_from_array(ends, 1);  // takes the read end
        g_dbus_message_set_unix_fd_list(reply, fds);
        g_object_unref(fds);
      }
    }
  }
  g_dbus_connection_send_message(peer.connection, reply, G_DBUS_SEND_MESSAGE_FLAGS_NONE, nullptr, nullptr);
  g_object_unref(reply);
  const auto [from, to] = peer.signals.equal_range(member);
  for (auto s = from; s != to; ++s) {
    GVariant* value = parsed(s->second.second);
    if (!value) continue;
    g_dbus_connection_emit_signal(peer.connection, nullptr, g_dbus_message_get_path(call),
                                  g_dbus_message_get_interface(call), s->second.first.c_str(), value, nullptr);
    g_variant_unref(value);
  }
}

GDBusMessage* filter(GDBusConnection*, GDBusMessage* message, gboolean incoming, gpointer data) {
  if (!incoming || g_dbus_message_get_message_type(message) != G_DBUS_MESSAGE_TYPE_METHOD_CALL) return message;
  const char* interface = g_dbus_message_get_interface(message);
  if (interface && std::strcmp(interface, "org.freedesktop.DBus.Peer") == 0) return message;
  answer(*static_cast<Peer*>(data), message);
  g_object_unref(message);
  return nullptr;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: pellimore_fake_peer ADDRESS NAME [MEMBER=ANSWER | MEMBER>SIGNAL=VALUE]...\n");
    return 2;
  }
  Peer peer;
  for (int i = 3; i < argc; ++i) {
    const std::string arg = argv[i];
    const auto eq = arg.find('=');
    if (eq == std::string::npos) return 2;
    const std::string key = arg.substr(0, eq);
    const auto gt = key.find('>');
    if (gt == std::string::npos) peer.answers[key] = arg.substr(eq + 1);
    else peer.signals.emplace(key.substr(0, gt), std::pair{key.substr(gt + 1), arg.substr(eq + 1)});
  }
  GError* error = nullptr;
  peer.connection = g_dbus_connection_new_for_address_sync(
      argv[1],
      static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                        G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
      nullptr, nullptr, &error);
  if (!peer.connection) {
    std::fprintf(stderr, "fake peer: %s\n", error->message);
    return 1;
  }
  g_dbus_connection_add_filter(peer.connection, filter, &peer, nullptr);
  GVariant* owned = g_dbus_connection_call_sync(peer.connection, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                "org.freedesktop.DBus", "RequestName", g_variant_new("(su)", argv[2], 4u),
                                                G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, -1, nullptr, &error);
  if (!owned) {
    std::fprintf(stderr, "fake peer: %s\n", error->message);
    return 1;
  }
  g_variant_unref(owned);
  std::printf("ready\n");
  std::fflush(stdout);
  GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
  g_main_loop_run(loop);
  return 0;
}
