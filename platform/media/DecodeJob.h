// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the PNG and JPEG decoders share around their libraries' calls: what is read and the size asked,
// where the decoded rows go, and how a decode ends (in the library's failure, a refusal, or the image).
#include <cstdint>
#include <cstdio>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "platform/core/Result.h"
#include "platform/media/Image.h"
#include "platform/media/Resampling.h"

namespace kit::codec {

// The part of a decoder's job that is the same for every format. Like the rest of the job it lives
// outside the frame that calls setjmp, so that a longjmp out of the library skips no destructor.
struct DecodeJob {
  DecodeJob(std::FILE* from, std::span<const std::uint8_t> data, const DecodeSize& asked)
      : file(from), bytes(data), size(asked) {}

  std::FILE* file = nullptr;  // read from here when set, else from `bytes`
  std::span<const std::uint8_t> bytes;
  DecodeSize size;
  std::string refusal;                  // set by the header check
  std::unique_ptr<BoxDownsampler> box;  // when scaling down
  PixelData out;                        // when not

  // Refuses a w x h image of `format` ("PNG") that would come out dstW x dstH, more pixels than
  // decoding holds at once; true when it does.
  bool refuseOversized(std::string_view format, long long w, long long h, int dstW, int dstH);
  // Makes room for srcW x srcH rows that come out dstW x dstH: averaged into `box` when the sizes
  // differ, else kept as they are in `out`.
  void startRows(int srcW, int srcH, int dstW, int dstH);
  // The end of the decode: when the library stopped it (`decoded` false), `failure` with the library's
  // `message` in brackets; else the refusal, or the image.
  Result<PixelData> finish(bool decoded, std::string_view failure, std::string_view message);
};

}  // namespace kit::codec
