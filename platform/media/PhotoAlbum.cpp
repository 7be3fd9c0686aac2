// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/media/PhotoAlbum.h"


#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <string>
#include <system_error>

#include <dirent.h>
#include <sys/stat.h>

namespace kit {

namespace {

// Takes a copy so it can be lowercased in place: ".JPG" and ".Jpeg" match too. The cast to
// unsigned char matters because std::tolower is undefined for negative values, which the bytes of
// a UTF-8 name can be.
bool isPhotoExtension(std::string extension) {
  std::ranges::transform(extension, extension.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  return extension == ".jpg" || extension == ".jpeg" || extension == ".png";
}

}  // namespace

bool isAlbumPhotoName(const std::string& name) {
  // Only the last suffix counts: "a.png.txt" is refused, and so is a name without a suffix, whose
  // extension is empty.
  return !name.starts_with('.') && isPhotoExtension(std::filesystem::path(name).extension().string());
}

std::optional<AlbumFile> albumFile(const std::filesystem::path& folder, const std::string& name) {
  if (!isAlbumPhotoName(name)) return std::nullopt;
  struct stat st {};
  // stat follows links, so a link to a regular file passes while a folder named "x.png" does not.
  if (stat((folder / name).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  return AlbumFile{name, std::int64_t(st.st_size), std::int64_t(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec};
}

std::vector<AlbumFile> listAlbumFiles(const std::filesystem::path& folder) {
  std::vector<AlbumFile> files;
  DIR* dir = opendir(folder.c_str());
  // A folder that cannot be opened gives an empty list, the same as one without photos.
  if (!dir) return files;
  // The descriptor belongs to dir and is closed by closedir, so it must not be closed separately.
  const int fd = dirfd(dir);
  while (const dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    if (!isAlbumPhotoName(name)) continue;
    struct stat st {};
    if (fstatat(fd, entry->d_name, &st, 0) != 0 || !S_ISREG(st.st_mode)) continue;  // vanished, or not a file
    files.push_back({name, std::int64_t(st.st_size), std::int64_t(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec});
  }
  closedir(dir);
  // readdir promises no order, so the name settles equal times and the list comes out the same
  // each time.
  std::ranges::sort(files, [](const AlbumFile& a, const AlbumFile& b) { return albumOrder(a.modified, a.name, b.modified, b.name); });
  return files;
}

std::vector<std::filesystem::path> listAlbumPhotos(const std::filesystem::path& folder) {
  struct Entry {
    std::filesystem::path path;
    std::filesystem::file_time_type modified;
  };
  std::vector<Entry> entries;
  std::error_code ec;
  // Errors of the iteration itself land in ec and end the loop; the entries gathered so far are
  // still sorted and returned.
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::filesystem::path& path = it->path();
    const std::string name = path.filename().string();
    if (name.starts_with('.') || !isPhotoExtension(path.extension().string())) continue;
    // Kept apart from ec, so that one file that cannot be examined is skipped without ending the
    // whole listing.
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

}  // namespace kit
