// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The user's folders by the XDG rules, looked up once by GLib: where the settings store, the address
// book and the photo album are when no option names them. A relative HOME, XDG_CONFIG_HOME or
// XDG_DATA_HOME is ignored, with one line on stderr: a folder that depends on where the app happened
// to be started is no place for the user's data.
#include <filesystem>

namespace kit {

// $XDG_CONFIG_HOME/pellimore/defaults.sqlite3, else ~/.config/pellimore/defaults.sqlite3.
std::filesystem::path defaultDefaultsPath();
// $XDG_DATA_HOME/pellimore/contacts.vcf, else ~/.local/share/pellimore/contacts.vcf.
std::filesystem::path defaultContactsPath();
// The XDG Pictures folder (XDG_PICTURES_DIR in user-dirs.dirs), else ~/Pictures.
std::filesystem::path defaultPhotosFolder();
// $XDG_CACHE_HOME/pellimore, else ~/.cache/pellimore: what can be made again (the album's index).
std::filesystem::path defaultCacheFolder();
// $XDG_CACHE_HOME/thumbnails, else ~/.cache/thumbnails: the desktop's thumbnails (read, never written).
std::filesystem::path desktopThumbnailFolder();

}  // namespace kit
