// SPDX-License-Identifier: GPL-3.0-or-later
// The checks every answer of a bus peer goes through (host/window/BusReply), on answers of any type and
// value. The first byte says how many descriptors come along (its low two bits) and how the rest is read:
// with the top bit set, as a value in GVariant's text format; otherwise as a type string, a NUL, and the
// value's bytes in D-Bus's serialisation (untrusted, as GDBus takes a message from a peer). Each check
// either gives a value that keeps its promise, or a reason.
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "host/window/BusReply.h"

namespace {

GVariant* valueOf(const std::uint8_t* data, std::size_t size, bool asText) {
  if (asText) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    GVariant* v = g_variant_parse(nullptr, text.c_str(), nullptr, nullptr, nullptr);
    return v ? g_variant_ref_sink(v) : nullptr;
  }
  const auto* nul = static_cast<const std::uint8_t*>(std::memchr(data, 0, size));
  if (!nul) return nullptr;
  const std::string type(reinterpret_cast<const char*>(data), static_cast<std::size_t>(nul - data));
  // GDBus makes values of definite types only ("(h)", never "r" or "*").
  if (!g_variant_type_string_is_valid(type.c_str()) || !g_variant_type_is_definite(G_VARIANT_TYPE(type.c_str())))
    return nullptr;
  const std::size_t at = static_cast<std::size_t>(nul - data) + 1;
  GBytes* bytes = g_bytes_new(data + at, size - at);
  GVariant* v = g_variant_new_from_bytes(G_VARIANT_TYPE(type.c_str()), bytes, FALSE);
  g_bytes_unref(bytes);
  return g_variant_ref_sink(v);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  GVariant* v = valueOf(data + 1, size - 1, (data[0] & 0x80) != 0);
  GUnixFDList* fds = g_unix_fd_list_new();
  for (int i = 0; i < (data[0] & 3); ++i) {
    const int fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
      g_unix_fd_list_append(fds, fd, nullptr);
      ::close(fd);
    }
  }
  const int open = g_unix_fd_list_get_length(fds);
  using namespace window::reply;
  if (auto fd = handle(v, (data[0] & 4) ? nullptr : fds)) {
    fuzzing::expect(fd->get() >= 0 && ::fcntl(fd->get(), F_GETFD) >= 0, "a handle is an open descriptor");
    fuzzing::expect(open > 0, "a handle comes with a descriptor");
  } else {
    fuzzing::expect(!fd.error().message.empty(), "a refused handle says why");
  }
  if (auto n = nonZeroUint(v)) fuzzing::expect(*n != 0, "a cookie or id is not 0");
  else fuzzing::expect(!n.error().message.empty(), "a refused cookie says why");
  (void)anyUint(v);
  (void)flag(v);
  (void)listsName(v, "org.freedesktop.login1");
  (void)nothing(v);
  (void)shaped(v, "(a{sv})");
  if (auto a = actionInvoked(v)) fuzzing::expect(a->action.size() <= kMaxActionLength, "an action name is bounded");
  fuzzing::expect(!typeOf(v).empty(), "a type is told");
  g_object_unref(fds);
  if (v) g_variant_unref(v);
  return 0;
}
