/*
 * Makes images from resource names, files, memory or ready pixels, and turns them back into JPEG
 * data. Each decoding path ends in fromPixels(), which refuses empty pixels, so a non-empty Image
 * has a positive pixel size and scale. Pixels are shared and constant: copies, cached images and
 * stretchable variants use the same buffer.
 */
#include "Image.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <utility>

#include "Bundle.h"
#include "ImageCodec.h"
#include "Log.h"
#include "PhotoAlbum.h"

namespace kit {

namespace {

// Named images are decoded once a launch. Keyed by resource folder too, so that a new folder never
// serves a stale picture.
struct NamedImageCache {
  std::mutex mutex;
  std::map<std::pair<std::filesystem::path, std::string>, Image> images;
};

NamedImageCache& namedImageCache() {
  static NamedImageCache cache;
  return cache;
}

bool isFile(const std::filesystem::path& file) {
  std::error_code ec;
  return std::filesystem::is_regular_file(file, ec);
}

}  // namespace

Image Image::fromPixels(std::shared_ptr<const PixelData> pixels, float scale, std::string source) {
  Image image;
  if (!pixels || pixels->width <= 0 || pixels->height <= 0) return image;
  image.m_pixels = std::move(pixels);
  image.m_scale = scale > 0 ? scale : 1;
  image.m_source = std::move(source);
  return image;
}

Image Image::named(const std::string& name) {
  // Whole path components are compared, so "a..b" passes while "a/../b" is refused.
  const std::filesystem::path asked(name);
  // A name stays inside the resource folder.
  if (name.empty() || asked.is_absolute() || std::ranges::count(asked, std::filesystem::path("..")) > 0) return {};
  const std::filesystem::path folder = Bundle::mainBundle().resourceDirectory();
  auto& cache = namedImageCache();
  const auto key = std::make_pair(folder, name);
  {
    // The lock covers only the lookup, so that a slow decode does not hold up other threads.
    std::lock_guard lock(cache.mutex);
    if (auto it = cache.images.find(key); it != cache.images.end()) return it->second;
  }
  // "AnswerBT" means AnswerBT.png; the double-resolution file is preferred when there is one.
  const std::string extension = asked.has_extension() ? asked.extension().string() : ".png";
  const std::string stem = asked.has_extension() ? (asked.parent_path() / asked.stem()).string() : name;
  const std::pair<std::filesystem::path, float> candidates[] = {{folder / (stem + "@2x" + extension), 2.0f},
                                                                {folder / (stem + extension), 1.0f}};
  for (const auto& [file, scale] : candidates) {
    if (!isFile(file)) continue;
    std::string error;
    auto pixels = codec::decodeFile(file, kMaxPhotoDimension, &error);
    if (!pixels) {
      NSLog("could not read the image " + file.filename().string() + ": " + error);
      // The failure is not cached, so the next request reads the file again; the other candidate
      // is not tried.
      return {};
    }
    Image image = fromPixels(std::make_shared<const PixelData>(std::move(*pixels)), scale, name);
    std::lock_guard lock(cache.mutex);
    // emplace keeps an entry that another thread added during the decode.
    cache.images.emplace(key, image);
    return image;
  }
  return {};
}

void Image::clearCache() {
  auto& cache = namedImageCache();
  // Images already handed out keep their pixels, as they share ownership of them.
  std::lock_guard lock(cache.mutex);
  cache.images.clear();
}

Image Image::fromFile(const std::filesystem::path& file, std::string* error) {
  auto pixels = codec::decodeFile(file, kMaxPhotoDimension, error);
  if (!pixels) return {};
  const std::string name = file.filename().string();
  Image image = fromPixels(std::make_shared<const PixelData>(std::move(*pixels)), 1, "photo:" + name);
  image.m_file = name;
  return image;
}

Image Image::imageWithData(const Data& data) {
  auto pixels = codec::decodeMemory(data.bytes, kMaxPhotoDimension, nullptr);
  if (!pixels) return {};
  return fromPixels(std::make_shared<const PixelData>(std::move(*pixels)), 1, "jpeg:" + data.origin);
}

Image Image::stretchableImageWithLeftCapWidth(long leftCapWidth, long topCapHeight) const {
  // The copy shares the pixels, but compares unequal to the original once a cap differs.
  Image copy = *this;
  copy.m_leftCap = std::max(0L, leftCapWidth);
  copy.m_topCap = std::max(0L, topCapHeight);
  return copy;
}

Size Image::size() const {
  if (!m_pixels) return {};
  // 200 pixels at scale 2 make 100 points.
  return {float(m_pixels->width) / m_scale, float(m_pixels->height) / m_scale};
}

Data ImageJPEGRepresentation(const Image& image, double quality) {
  if (!image) return {};
  // A photo passes on its bare file name, so a.jpg comes back from imageWithData() as
  // "jpeg:a.jpg", not "jpeg:photo:a.jpg".
  return Data{codec::encodeJPEG(*image.pixels(), quality), image.fileName().empty() ? image.source() : image.fileName()};
}

}  // namespace kit
