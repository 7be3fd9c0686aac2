// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a peer on the bus answers is read only through these: each checks the answer's type and range
// before a value is taken out of it, so that a peer that lies (a wrong type, a handle outside the fds it
// sent, a cookie or id of 0, an endless list) costs the app the service, never its life or its word. A
// bad answer is a kit::Error whose message says in a few words what came ("an fd index of 5 with 0 fds
// sent", "type (s) instead of (u)"); each client puts that in its one line with its fallback.
//
// The calls are made without a reply type (GDBus would check the type, but in words of its own and only
// the type), so that every answer meets these checks, and a fuzz target can feed them anything.
#include <gio/gio.h>
#include <gio/gunixfdlist.h>

#include <cstdint>
#include <string>

#include "platform/core/Result.h"

namespace window::reply {

// A descriptor this process owns, closed at the end of its scope.
class OwnedFd {
 public:
  OwnedFd() = default;
  explicit OwnedFd(int fd) : m_fd(fd) {}
  OwnedFd(OwnedFd&& other) noexcept : m_fd(other.release()) {}
  OwnedFd& operator=(OwnedFd&& other) noexcept;
  OwnedFd(const OwnedFd&) = delete;
  OwnedFd& operator=(const OwnedFd&) = delete;
  ~OwnedFd();

  [[nodiscard]] int get() const { return m_fd; }
  int release() {
    const int fd = m_fd;
    m_fd = -1;
    return fd;
  }

 private:
  int m_fd = -1;
};

// "(h)" with the handle an index into `fds` (which may be null): a duplicate of that descriptor.
kit::Result<OwnedFd> handle(GVariant* reply, GUnixFDList* fds);
// "(u)" with a value other than 0: a session manager's cookie, a notification's id (0 stands for none).
kit::Result<std::uint32_t> nonZeroUint(GVariant* reply);
// "(u)", any value: feedbackd's event id.
kit::Result<std::uint32_t> anyUint(GVariant* reply);
// "(b)": the bus's NameHasOwner.
kit::Result<bool> flag(GVariant* reply);
// "(as)" holding `name` among at most kMaxNames names (a longer list is refused, not walked).
kit::Result<bool> listsName(GVariant* reply, const char* name);
// An answer of exactly `type` ("(a{sv})": a properties' GetAll), for readers that look values up in it.
kit::Result<void> shaped(GVariant* reply, const char* type);
// "()": a method that gives nothing back (Activate, Uninhibit).
kit::Result<void> nothing(GVariant* reply);

// The notification service's ActionInvoked signal: "(us)", an id and an action name of at most
// kMaxActionLength bytes.
struct Action {
  std::uint32_t id = 0;
  std::string action;
};
kit::Result<Action> actionInvoked(GVariant* parameters);

inline constexpr std::size_t kMaxNames = 100000;
inline constexpr std::size_t kMaxActionLength = 1024;

// "(u)" said as a type of the GVariant text format, for the messages: "a reply of type (s)".
std::string typeOf(GVariant* v);

}  // namespace window::reply
