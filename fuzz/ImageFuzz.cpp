// SPDX-License-Identifier: GPL-3.0-or-later
// The image openers on arbitrary bytes: decodeMemory (stored photos, pictures) at the photo size limit, at
// a small limit (the scaling paths) and without one, and probeFile (the album's listing) on the same bytes.
// Either pixels within the limit, or a reason.
#include <cstdint>
#include <span>

#include "fuzz/FuzzSupport.h"
#include "platform/media/ImageCodec.h"
#include "platform/media/PhotoAlbum.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  // One limit an input, chosen by its size, so that every input is decoded once.
  const int limits[] = {kit::kMaxPhotoDimension, 7, 0};
  const int limit = limits[size % 3];
  const auto pixels = kit::codec::decodeMemory(bytes, limit);
  if (pixels) {
    fuzzing::expect(pixels->width > 0 && pixels->height > 0, "decoded pixels have a size");
    if (limit > 0) fuzzing::expect(pixels->width <= limit && pixels->height <= limit, "decoded pixels keep within the limit");
    fuzzing::expect(pixels->argb.size() == std::size_t(pixels->width) * std::size_t(pixels->height), "one word a pixel");
  } else {
    fuzzing::expect(!pixels.error().message.empty(), "a refusal has a reason");
  }
  const auto file = fuzzing::writeScratch("photo.jpg", data, size);
  if (const auto info = kit::codec::probeFile(file); !info)
    fuzzing::expect(!info.error().message.empty(), "a refused photo has a reason");
  return 0;
}
