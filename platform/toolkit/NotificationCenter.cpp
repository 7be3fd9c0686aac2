// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/toolkit/NotificationCenter.h"

#include <algorithm>

#include "platform/toolkit/Platform.h"

namespace kit {

// Keeps registrations in one list and runs the matching handlers before a post returns, in the
// order they were added.
NotificationCenter& NotificationCenter::defaultCenter() { return Platform::current().notifications(); }

// Duplicates are kept: an observer added twice for one name is called twice per post.
void NotificationCenter::addObserver(const void* observer, std::function<void()> handler, std::string name,
                                     const void* object) {
  m_entries.push_back({observer, std::move(handler), std::move(name), object});
}

// Drops every entry of the observer, whatever its name or object.
void NotificationCenter::removeObserver(const void* observer) {
  std::erase_if(m_entries, [&](const Entry& e) { return e.observer == observer; });
}

void NotificationCenter::postNotificationName(const std::string& name, const void* object) {
  // Handlers may add or remove observers: walk a copy.
  auto entries = m_entries;
  // An observer removed by an earlier handler is still called in this round, and one added waits
  // for the next post.
  for (const auto& e : entries)
    if (e.name == name && (!e.object || e.object == object) && e.handler) e.handler();
}

}  // namespace kit
