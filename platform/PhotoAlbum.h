#pragma once
// The saved-photos album: the JPEG and PNG files of a folder, newest first.
#include <filesystem>
#include <vector>

namespace kit {

std::vector<std::filesystem::path> listAlbumPhotos(const std::filesystem::path& folder);

// Photos larger than this on either side are scaled down on loading, so memory stays bounded.
inline constexpr int kMaxPhotoDimension = 4096;

}  // namespace kit
