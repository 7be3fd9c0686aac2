// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The saved-photos album: the JPEG and PNG files of a folder, newest first.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace kit {

std::vector<std::filesystem::path> listAlbumPhotos(const std::filesystem::path& folder);

// One file of the album as its folder lists it.
struct AlbumFile {
  std::string name;
  std::int64_t size = 0;
  std::int64_t modified = 0;  // nanoseconds since the epoch
};
// The album's photo files with their sizes and times, newest first (then by name).
std::vector<AlbumFile> listAlbumFiles(const std::filesystem::path& folder);
// The file `name` of the album, when it is one of its photos (a JPEG or PNG, not hidden, a regular file).
std::optional<AlbumFile> albumFile(const std::filesystem::path& folder, const std::string& name);
// Whether a file of that name may be one of the album's photos.
bool isAlbumPhotoName(const std::string& name);
// Newest first, then by name: the album's order.
inline bool albumOrder(std::int64_t modifiedA, const std::string& nameA, std::int64_t modifiedB, const std::string& nameB) {
  return modifiedA != modifiedB ? modifiedA > modifiedB : nameA < nameB;
}

// Photos larger than this on either side are scaled down on loading, so memory stays bounded.
inline constexpr int kMaxPhotoDimension = 4096;

// The least a picked photo is kept at, in pixels: the call background fills the 320 x 480-point screen at
// scale 2 (a larger screen, or a phone's display drawn finer, keeps it as large as covering that needs).
// A picked photo is decoded once, only as large as covering this needs.
inline constexpr int kLargestPhotoDrawnWidth = 640;
inline constexpr int kLargestPhotoDrawnHeight = 960;

}  // namespace kit
