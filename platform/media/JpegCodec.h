// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The JPEG decoder behind ImageCodec.h: from a file being read or from bytes in memory.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <span>

#include "platform/media/ImageCodec.h"

namespace kit::codec {

inline constexpr std::uint8_t kJpegSignature[3] = {0xff, 0xd8, 0xff};

// Reads from `file` when it is given, else from `bytes`.
Result<PixelData> decodeJpeg(std::FILE* file, std::span<const std::uint8_t> bytes, const DecodeSize& size);

// `read(buffer, n)` and `skip(n)` go on from the start of the image and return false at its end.
using ByteReader = std::function<bool(std::uint8_t*, std::size_t)>;
using ByteSkipper = std::function<bool(std::size_t)>;
// The upright size from the marker segments, or why decodeJpeg would refuse the image outright.
Result<ImageInfo> probeJpeg(const ByteReader& read, const ByteSkipper& skip);

}  // namespace kit::codec
