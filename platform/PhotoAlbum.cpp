#include "PhotoAlbum.h"

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <string>
#include <system_error>

namespace kit {

namespace {

bool isPhotoExtension(std::string extension) {
  std::ranges::transform(extension, extension.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  return extension == ".jpg" || extension == ".jpeg" || extension == ".png";
}

std::filesystem::path homeFolder() {
  if (const char* home = std::getenv("HOME"); home && *home) return home;
  if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) return pw->pw_dir;
  return {};
}

// The value of XDG_PICTURES_DIR in a user-dirs.dirs file: a shell-quoted "$HOME/…" or absolute path.
std::filesystem::path picturesDirFrom(const std::filesystem::path& file, const std::filesystem::path& home) {
  std::ifstream in(file);
  std::string line;
  std::filesystem::path found;
  while (std::getline(in, line)) {
    const auto start = line.find_first_not_of(" \t");
    if (start == std::string::npos || line[start] == '#') continue;
    const std::string_view key = "XDG_PICTURES_DIR=";
    if (line.compare(start, key.size(), key) != 0) continue;
    std::string value = line.substr(start + key.size());
    while (!value.empty() && (value.back() == '\r' || value.back() == ' ' || value.back() == '\t')) value.pop_back();
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
    std::string unescaped;
    for (std::size_t i = 0; i < value.size(); ++i) {
      if (value[i] == '\\' && i + 1 < value.size()) ++i;
      unescaped += value[i];
    }
    if (unescaped.starts_with("$HOME")) {
      std::string rest = unescaped.substr(5);
      if (!rest.empty() && rest.front() != '/') continue;  // "$HOMEX" is no folder of the home
      while (!rest.empty() && rest.front() == '/') rest.erase(0, 1);
      if (home.empty()) continue;
      found = rest.empty() ? home : home / rest;
    } else if (!unescaped.empty() && unescaped.front() == '/') {
      found = unescaped;
    }
    // The last assignment wins, as when the shell sources the file.
  }
  return found;
}

}  // namespace

std::vector<std::filesystem::path> listAlbumPhotos(const std::filesystem::path& folder) {
  struct Entry {
    std::filesystem::path path;
    std::filesystem::file_time_type modified;
  };
  std::vector<Entry> entries;
  std::error_code ec;
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::filesystem::path& path = it->path();
    const std::string name = path.filename().string();
    if (name.starts_with('.') || !isPhotoExtension(path.extension().string())) continue;
    std::error_code entryError;
    if (!it->is_regular_file(entryError)) continue;
    const auto modified = std::filesystem::last_write_time(path, entryError);
    if (entryError) continue;  // vanished while we looked
    entries.push_back({path, modified});
  }
  std::ranges::sort(entries, [](const Entry& a, const Entry& b) {
    if (a.modified != b.modified) return a.modified > b.modified;
    return a.path.filename() < b.path.filename();
  });
  std::vector<std::filesystem::path> photos;
  photos.reserve(entries.size());
  for (auto& e : entries) photos.push_back(std::move(e.path));
  return photos;
}

std::filesystem::path defaultPhotosFolder() {
  const std::filesystem::path home = homeFolder();
  std::filesystem::path config;
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg && xdg[0] == '/')
    config = xdg;
  else if (!home.empty())
    config = home / ".config";
  if (!config.empty())
    if (auto pictures = picturesDirFrom(config / "user-dirs.dirs", home); !pictures.empty()) return pictures;
  return home / "Pictures";
}

}  // namespace kit
