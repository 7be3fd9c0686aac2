// SPDX-License-Identifier: GPL-3.0-or-later
#include "host/window/BusReply.h"

#include <unistd.h>

#include <cstring>

namespace window::reply {

namespace {

// The message for an answer of another type than `wanted`.
kit::Unexpected wrongType(GVariant* reply, const char* wanted) {
  // A null reply has a text too: "type nothing instead of (u)".
  return kit::fail("type " + typeOf(reply) + " instead of " + wanted);
}

// False for null, so the readers below need no null check of their own. `type` must be a valid
// type string, as G_VARIANT_TYPE requires.
bool is(GVariant* reply, const char* type) {
  return reply && g_variant_is_of_type(reply, G_VARIANT_TYPE(type));
}

}  // namespace

OwnedFd& OwnedFd::operator=(OwnedFd&& other) noexcept {
  // Without this check, assigning an object to itself would close the descriptor it goes on
  // holding.
  if (this != &other) {
    if (m_fd >= 0) ::close(m_fd);
    m_fd = other.release();
  }
  return *this;
}

OwnedFd::~OwnedFd() {
  // 0 is a valid descriptor; -1 marks an empty or moved-from object, which closes nothing.
  if (m_fd >= 0) ::close(m_fd);
}

std::string typeOf(GVariant* v) {
  if (!v) return "nothing";
  return g_variant_get_type_string(v);
}

// The number in the reply is a position in `fds`, not a descriptor: with two fds sent, 0 and 1 are
// accepted and 2 is refused.
kit::Result<OwnedFd> handle(GVariant* reply, GUnixFDList* fds) {
  if (!is(reply, "(h)")) return wrongType(reply, "(h)");
  gint32 index = 0;
  g_variant_get(reply, "(h)", &index);
  // A null list counts as empty, so each index is refused before the list is used.
  const gint count = fds ? g_unix_fd_list_get_length(fds) : 0;
  if (index < 0 || index >= count)
    return kit::fail("an fd index of " + std::to_string(index) + " with " + std::to_string(count) + " fds sent");
  GError* error = nullptr;
  // GLib returns a duplicate that the caller must close, so it goes straight into an owner; the
  // list keeps its own. On failure it returns -1 and sets `error`.
  OwnedFd fd(g_unix_fd_list_get(fds, index, &error));
  if (fd.get() < 0) {
    // The message belongs to the GError, so it is copied before that is freed.
    std::string why = error ? error->message : "no descriptor";
    if (error) g_error_free(error);
    return kit::fail(why);
  }
  return fd;
}

kit::Result<std::uint32_t> anyUint(GVariant* reply) {
  if (!is(reply, "(u)")) return wrongType(reply, "(u)");
  guint32 value = 0;
  g_variant_get(reply, "(u)", &value);
  return value;
}

kit::Result<std::uint32_t> nonZeroUint(GVariant* reply) {
  auto value = anyUint(reply);
  // An error from anyUint passes through unchanged, with its own message.
  if (value && *value == 0) return kit::fail("0, which stands for none");
  return value;
}

kit::Result<bool> flag(GVariant* reply) {
  if (!is(reply, "(b)")) return wrongType(reply, "(b)");
  gboolean value = FALSE;
  g_variant_get(reply, "(b)", &value);
  return value != FALSE;
}

kit::Result<bool> listsName(GVariant* reply, const char* name) {
  if (!is(reply, "(as)")) return wrongType(reply, "(as)");
  // This returns a reference of our own, released below before either return.
  GVariant* names = g_variant_get_child_value(reply, 0);
  const gsize count = g_variant_n_children(names);
  bool found = false;
  if (count <= kMaxNames) {
    for (gsize i = 0; i < count && !found; ++i) {
      const gchar* each = nullptr;
      // "&s" lends the string without copying it; it is valid only while `names` is held.
      g_variant_get_child(names, i, "&s", &each);
      found = std::strcmp(each, name) == 0;
    }
  }
  g_variant_unref(names);
  if (count > kMaxNames) return kit::fail("a list of " + std::to_string(count) + " names");
  return found;
}

kit::Result<void> shaped(GVariant* reply, const char* type) {
  // The string's validity is tested first because is() may only be given a valid one.
  if (!g_variant_type_string_is_valid(type) || !is(reply, type)) return wrongType(reply, type);
  return {};
}

// An empty tuple is still an answer; a null reply is an error here.
kit::Result<void> nothing(GVariant* reply) {
  if (!is(reply, "()")) return wrongType(reply, "()");
  return {};
}

kit::Result<Action> actionInvoked(GVariant* parameters) {
  if (!is(parameters, "(us)")) return wrongType(parameters, "(us)");
  guint32 id = 0;
  const gchar* action = nullptr;
  g_variant_get(parameters, "(u&s)", &id, &action);
  // The name is still borrowed from `parameters`, so its length is checked before it is copied:
  // 1024 bytes pass, 1025 do not.
  const std::size_t length = std::strlen(action);
  if (length > kMaxActionLength) return kit::fail("an action name of " + std::to_string(length) + " bytes");
  return Action{id, action};
}

}  // namespace window::reply
