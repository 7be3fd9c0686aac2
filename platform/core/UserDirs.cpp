// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/core/UserDirs.h"

#include "platform/core/Log.h"

#include <glib.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace kit {

namespace fs = std::filesystem;

namespace {

struct Folders {
  fs::path config, data, cache, pictures;
};

// GLib takes a relative value as it is, and an empty HOME as the current folder; the XDG rules ignore
// both (an empty value stands for none). So each is hidden from GLib while it looks (it keeps what it
// found for the life of the process), then put back, so that programs we start see the environment they
// were given. A relative one is told; an empty one is just not set.
Folders lookUp() {
  std::vector<std::pair<std::string, std::string>> hidden;
  for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"}) {
    const char* value = std::getenv(name);
    if (!value || *value == '/') continue;
    // Quietly: the folders are looked up before any host listens, and from any thread.
    /* TRANSLATORS: %1$s is the name of an environment variable (HOME), %2$s its value. */
    if (*value) logNoticeQuietly(Message("%s is not an absolute path (%s); it is ignored", name, value));
    hidden.emplace_back(name, value);
    ::unsetenv(name);
  }
  Folders folders{g_get_user_config_dir(), g_get_user_data_dir(), g_get_user_cache_dir(), {}};
  const char* pictures = g_get_user_special_dir(G_USER_DIRECTORY_PICTURES);
  folders.pictures = pictures ? fs::path(pictures) : fs::path(g_get_home_dir()) / "Pictures";
  for (const auto& [name, value] : hidden) ::setenv(name.c_str(), value.c_str(), 1);
  return folders;
}

const Folders& folders() {
  static const Folders found = lookUp();
  return found;
}

}  // namespace

fs::path defaultDefaultsPath() { return folders().config / "pellimore" / "defaults.sqlite3"; }
fs::path defaultContactsPath() { return folders().data / "pellimore" / "contacts.vcf"; }
fs::path defaultPhotosFolder() { return folders().pictures; }
fs::path defaultCacheFolder() { return folders().cache / "pellimore"; }
fs::path desktopThumbnailFolder() { return folders().cache / "thumbnails"; }

}  // namespace kit
