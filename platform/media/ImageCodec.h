// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Decoding PNG and JPEG into upright pixels (a JPEG's EXIF orientation applied), and JPEG encoding.
// Images larger than `maxDimension` on a side are scaled down while decoding, so a huge photo never takes
// more than about maxDimension^2 * 4 bytes: a baseline JPEG and a PNG are read from the file as they are
// decoded, row by row (a JPEG at the decoder's reduced size), and only the result is held whole.
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "platform/media/Image.h"
#include "platform/core/Result.h"

namespace kit::codec {

// Decoding never holds more pixels than this at once. Most images are decoded row by row (PNG) or scaled
// by the decoder (JPEG), but an interlaced PNG or a progressive JPEG must be held whole, at full size,
// so larger ones are refused.
inline constexpr std::uint64_t kMaxBufferedPixels = 50'000'000;

enum class ImageFormat { PNG, JPEG };

struct ImageInfo {
  ImageFormat format = ImageFormat::PNG;
  int width = 0;
  int height = 0;
};

// An Error's message is the reason alone ("not a PNG or JPEG image"); a file's Error names the file.
Result<PixelData> decodeFile(const std::filesystem::path& file, int maxDimension);
Result<PixelData> decodeFile(const std::filesystem::path& file, const DecodeSize& size);
Result<PixelData> decodeMemory(std::span<const std::uint8_t> bytes, int maxDimension);
Result<PixelData> decodeMemory(std::span<const std::uint8_t> bytes, const DecodeSize& size);
// Reads only the header: the format and the size as decoded (upright), or why decodeFile would refuse the file outright.
// Cheap enough to run over a whole photo album.
Result<ImageInfo> probeFile(const std::filesystem::path& file);
// The same for an image in memory.
Result<ImageInfo> probeMemory(std::span<const std::uint8_t> bytes);
// JPEG at `quality` (0.0 to 1.0), 4:2:0, alpha dropped.
std::vector<std::uint8_t> encodeJPEG(const PixelData& pixels, double quality);

}  // namespace kit::codec
