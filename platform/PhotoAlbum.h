#pragma once
// The saved-photos album: the JPEG and PNG files of a folder, newest first.
#include <filesystem>
#include <vector>

namespace kit {

std::vector<std::filesystem::path> listAlbumPhotos(const std::filesystem::path& folder);

// Photos larger than this on either side are scaled down on loading, so memory stays bounded.
inline constexpr int kMaxPhotoDimension = 4096;

// The largest a picked photo is ever drawn, in pixels: the call background fills the 320 x 480-point
// screen, at most at scale 2. A picked photo is decoded once, only as large as covering this needs.
inline constexpr int kLargestPhotoDrawnWidth = 640;
inline constexpr int kLargestPhotoDrawnHeight = 960;

}  // namespace kit
