// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Named notifications: observers register a handler for a name; posting a name that nobody handles is harmless.
#include <functional>
#include <string>
#include <vector>

namespace kit {

inline constexpr const char* kDeviceProximityStateDidChangeNotification = "DeviceProximityStateDidChangeNotification";

class NotificationCenter {
 public:
  static NotificationCenter& defaultCenter();

  // `observer` identifies the registrant (for removeObserver); `object` filters by sender, null for any.
  void addObserver(const void* observer, std::function<void()> handler, std::string name, const void* object = nullptr);
  void removeObserver(const void* observer);
  void postNotificationName(const std::string& name, const void* object = nullptr);
  [[nodiscard]] std::size_t observerCount() const { return m_entries.size(); }

 private:
  struct Entry {
    const void* observer;
    std::function<void()> handler;
    std::string name;
    const void* object;
  };
  std::vector<Entry> m_entries;
};

}  // namespace kit
