#pragma once
// Images: decoded pixels in points at a scale, loaded by name from the resource folder as the platform does
// ("AnswerBT" finds AnswerBT.png, or AnswerBT@2x.png at scale 2), or made from PNG or JPEG data.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Data.h"
#include "Geometry.h"

namespace kit {

// Premultiplied ARGB, 32 bits a pixel in native byte order (what Cairo draws from), rows without padding.
struct PixelData {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> argb;
};

class Image {
 public:
  Image() = default;

  static Image named(const std::string& name);
  static Image imageWithData(const Data& data);
  // A photo from a file; empty when it cannot be decoded (the reason in `error`).
  static Image fromFile(const std::filesystem::path& file, std::string* error = nullptr);
  static Image fromPixels(std::shared_ptr<const PixelData> pixels, float scale, std::string source);

  [[nodiscard]] Image stretchableImageWithLeftCapWidth(long leftCapWidth, long topCapHeight) const;

  explicit operator bool() const { return static_cast<bool>(m_pixels); }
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
  [[nodiscard]] const std::shared_ptr<const PixelData>& pixels() const { return m_pixels; }

  // Drops the cache of named images (a new launch starts with none).
  static void clearCache();

 private:
  std::shared_ptr<const PixelData> m_pixels;
  float m_scale = 1;
  long m_leftCap = 0;
  long m_topCap = 0;
  std::string m_source;
  std::string m_file;
};

// The photo's JPEG encoding; empty data for an empty image. `quality` from 0.0 to 1.0.
Data ImageJPEGRepresentation(const Image& image, double quality);

}  // namespace kit
