/*
 * Scans one folder, without descending into subfolders, and returns the paths of its photos,
 * newest first. A photo is a regular file with a known extension and no leading dot; its contents
 * are not opened here.
 */
#include "PhotoAlbum.h"


#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <string>
#include <system_error>

namespace kit {

namespace {

bool isPhotoExtension(std::string extension) {
  // The lambda takes unsigned char because tolower is undefined for negative values, which a
  // non-ASCII byte can be.
  std::ranges::transform(extension, extension.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  return extension == ".jpg" || extension == ".jpeg" || extension == ".png";
}

}  // namespace

std::vector<std::filesystem::path> listAlbumPhotos(const std::filesystem::path& folder) {
  struct Entry {
    std::filesystem::path path;
    std::filesystem::file_time_type modified;
  };
  std::vector<Entry> entries;
  std::error_code ec;
  // With error codes nothing throws here: an unreadable folder gives an empty list.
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
    // Equal times fall back to the file name, keeping the order repeatable.
    if (a.modified != b.modified) return a.modified > b.modified;
    return a.path.filename() < b.path.filename();
  });
  std::vector<std::filesystem::path> photos;
  photos.reserve(entries.size());
  for (auto& e : entries) photos.push_back(std::move(e.path));
  return photos;
}

}  // namespace kit
