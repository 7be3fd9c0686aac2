// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/media/DecodeJob.h"

#include "platform/media/ImageCodec.h"

namespace kit::codec {

bool DecodeJob::refuseOversized(std::string_view format, long long w, long long h, int dstW, int dstH) {
  // The size coming out counts, so a huge image scaled down enough passes. Widened before
  // multiplying: 70000 x 70000 is 4.9 billion, past 32 bits.
  if (std::uint64_t(dstW) * std::uint64_t(dstH) <= kMaxBufferedPixels) return false;
  refusal = std::string(format) + " image of " + dimensions(w, h) + " pixels is too large";
  return true;
}

void DecodeJob::startRows(int srcW, int srcH, int dstW, int dstH) {
  // One differing side is enough; `out` then stays empty and finish() goes by `box`.
  if (dstW != srcW || dstH != srcH)
    box = std::make_unique<BoxDownsampler>(srcW, srcH, dstW, dstH);
  else
    out = PixelData{srcW, srcH, std::vector<std::uint32_t>(std::size_t(srcW) * std::size_t(srcH))};
}

Result<PixelData> DecodeJob::finish(bool decoded, std::string_view failure, std::string_view message) {
  if (!decoded) return fail(std::string(failure) + " (" + std::string(message) + ")");
  // Seen only when `decoded` is true: a library failure hides the refusal.
  if (!refusal.empty()) return fail(refusal);
  if (box) return box->finish();
  // A member is not moved implicitly: a plain return would copy the pixels.
  return std::move(out);
}

}  // namespace kit::codec
