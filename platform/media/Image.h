// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Images: decoded pixels in points at a scale, loaded by name from the resource folder as the platform does
// ("AnswerBT" finds AnswerBT.png, or AnswerBT@2x.png at scale 2, AnswerBT@3x.png above it), or made from PNG or JPEG data.
// A named image reads only its file's header until it is first drawn: none of the interface file's
// pictures shows on the first screen, so none is decoded at launch. Drawn at 1x, the plain file is
// decoded rather than the double-resolution one. A screen about to be shown can have its pictures
// decoded ahead (ImagePreparation).
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Data.h"
#include "platform/core/Geometry.h"
#include "platform/core/Result.h"

namespace kit {

// Premultiplied ARGB, 32 bits a pixel in native byte order (what Cairo draws from), rows without padding.
struct PixelData {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> argb;
};

// How large a photo is decoded, in pixels of the upright photo: no side beyond `maxDimension` (0: no
// bound), and, when `coverWidth` and `coverHeight` are set, scaled down only as far as it still covers a
// coverWidth x coverHeight box (what aspect-fill drawing into that box needs).
struct DecodeSize {
  int maxDimension = 0;
  int coverWidth = 0;
  int coverHeight = 0;
};

class Image {
 public:
  Image() = default;

  static Image named(const std::string& name);
  static Image imageWithData(const Data& data);
  // A photo from a file; an Error naming the file when it cannot be decoded.
  static Result<Image> fromFile(const std::filesystem::path& file);
  // The same, decoded no larger than `size` asks (a large JPEG is decoded at reduced size, never whole).
  static Result<Image> fromFile(const std::filesystem::path& file, const DecodeSize& size);
  static Image fromPixels(std::shared_ptr<const PixelData> pixels, float scale, std::string source);

  [[nodiscard]] Image stretchableImageWithLeftCapWidth(long leftCapWidth, long topCapHeight) const;

  explicit operator bool() const { return m_pixels || m_files; }
  bool operator==(const Image& other) const = default;

  [[nodiscard]] Size size() const;  // in points
  [[nodiscard]] float scale() const { return m_scale; }
  [[nodiscard]] long leftCapWidth() const { return m_leftCap; }
  [[nodiscard]] long topCapHeight() const { return m_topCap; }
  [[nodiscard]] bool isStretchable() const { return m_leftCap > 0 || m_topCap > 0; }
  // Where it came from: the resource name ("AnswerBT", "nil.png"), "photo:FILE" or "jpeg:FILE"; empty for none.
  [[nodiscard]] const std::string& source() const { return m_source; }
  // The file it was read from, for a photo; empty otherwise.
  [[nodiscard]] const std::string& fileName() const { return m_file; }
  // Its pixels at scale(), decoded now if they are not yet; null when the file turns out unreadable.
  [[nodiscard]] std::shared_ptr<const PixelData> pixels() const;
  // The pixels best drawn at `drawScale` device pixels a point, and their scale: a named image with a
  // plain file and a double-resolution one gives the plain one below 1.5x. Decoded now if need be.
  struct Pixels {
    std::shared_ptr<const PixelData> pixels;
    float scale = 1;
  };
  [[nodiscard]] Pixels pixelsForScale(float drawScale) const;
  // Decodes now the pixels pixelsForScale(drawScale) gives, from any thread; a file that cannot be decoded
  // is left for its drawing to report (the log is the main thread's).
  void prepare(float drawScale) const;
  // Whether the pixels of this scale (or, with 0, any) are in memory already.
  [[nodiscard]] bool isDecoded(float scale = 0) const;

  // Drops the cache of named images (a new launch starts with none).
  static void clearCache();

 private:
  struct Files;  // a named image's files, decoded on first use
  std::shared_ptr<const PixelData> m_pixels;  // an image made from pixels or data
  std::shared_ptr<Files> m_files;             // a named image
  Size m_size;                                // a named image's, in points, from its file's header
  float m_scale = 1;
  long m_leftCap = 0;
  long m_topCap = 0;
  std::string m_source;
  std::string m_file;
};

// The photo's JPEG encoding; empty data for an empty image. `quality` from 0.0 to 1.0.
Data ImageJPEGRepresentation(const Image& image, double quality);

}  // namespace kit
