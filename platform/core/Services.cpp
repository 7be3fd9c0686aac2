// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/core/Services.h"

#include <stdexcept>

#include "platform/core/UserDirs.h"

namespace kit {
namespace {
// Keeps the process's one services pointer and fills in config paths left empty. Construction only
// checks that the pointer is null; `install` sets it, `current` throws until then, and `retire` or
// the destructor clears it.
Services* g_current = nullptr;  // the process's one platform; see the header
}

PlatformConfig withDefaults(PlatformConfig config) {
  if (config.resources.empty()) config.resources = Bundle::defaultResourceDirectory();
  if (config.defaults.empty()) config.defaults = defaultDefaultsPath();
  if (config.contacts.empty()) config.contacts = defaultContactsPath();
  if (config.photos.empty()) config.photos = defaultPhotosFolder();
  if (config.cache.empty()) config.cache = defaultCacheFolder();
  return config;
}

// m_bundle reads m_config, declared before it, because the `config` parameter has already been
// moved from.
Services::Services(PlatformConfig config, Clock& clock, Observer& observer, AudioOutput& audio)
    : m_config(std::move(config)), m_observer(&observer), m_audio(audio), m_runLoop(clock), m_bundle(m_config.resources) {
  if (g_current) throw std::logic_error("a platform is already running in this process");
}

Services::~Services() { retire(); }

void Services::install() { g_current = this; }

void Services::retire() {
  // Services that were never installed, or are already retired, leave the pointer alone.
  if (g_current == this) g_current = nullptr;
}

Services& Services::current() {
  if (!g_current) throw std::logic_error("no platform is running");
  return *g_current;
}

bool Services::exists() { return g_current != nullptr; }

}  // namespace kit
