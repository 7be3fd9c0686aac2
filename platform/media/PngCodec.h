// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The PNG decoder behind ImageCodec.h: from a file being read or from bytes in memory.
#include <cstdint>
#include <cstdio>
#include <span>

#include "platform/media/ImageCodec.h"

namespace kit::codec {

inline constexpr std::uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

// Reads from `file` when it is given, else from `bytes`.
Result<PixelData> decodePng(std::FILE* file, std::span<const std::uint8_t> bytes, const DecodeSize& size);
// The size from the first 33 bytes (the signature and the header chunk), or why decodePng would refuse it.
Result<ImageInfo> probePng(std::span<const std::uint8_t> head);

}  // namespace kit::codec
