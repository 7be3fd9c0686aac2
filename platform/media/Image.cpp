// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/media/Image.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <utility>

#include "platform/core/Bundle.h"
#include "platform/media/ImageCodec.h"
#include "platform/core/Log.h"
#include "platform/media/PhotoAlbum.h"

namespace kit {

// A named image's files (the plain one, the double- and the triple-resolution one, any may be missing) and
// their pixels once decoded. Shared by every copy of the image; decoding is guarded, so two threads drawing it
// decode it once.
struct Image::Files {
  struct File {
    std::filesystem::path path;  // empty: there is no such file
    std::vector<std::uint8_t> bytes;  // an image made from data: its encoding, in place of a file
    std::string origin;               // and where that came from, for the log
    float scale = 1;
    std::shared_ptr<const PixelData> pixels;
    bool tried = false;  // decoded, or failed to (then `pixels` stays null and the failure was logged once)

    [[nodiscard]] Result<PixelData> decode() const {
      return bytes.empty() ? codec::decodeFile(path, kMaxPhotoDimension) : codec::decodeMemory(bytes, kMaxPhotoDimension);
    }
    [[nodiscard]] std::string name() const { return bytes.empty() ? path.filename().string() : origin; }
  };
  File plain, twice, thrice;
  std::mutex mutex;

  File& preferred() { return !twice.path.empty() ? twice : !thrice.path.empty() ? thrice : plain; }

  // Decoded once; `report` false (off the main thread) leaves a failure untried, for the drawing to log.
  std::shared_ptr<const PixelData> decoded(File& f, bool report = true) {
    std::lock_guard lock(mutex);
    if (!f.tried) {
      if (auto px = f.decode()) {
        f.pixels = std::make_shared<const PixelData>(std::move(*px));
        f.tried = true;
        // Decoded from data, the encoding has served.
        std::vector<std::uint8_t>().swap(f.bytes);
      } else if (report) {
        f.tried = true;
        /* TRANSLATORS: %1$s is the image's file name, %2$s the reason. */
        logNotice(Message("could not read the image %s: %s", f.name(), px.error().message));
      }
    }
    return f.pixels;
  }

  // The file with the fewest pixels that is still sharp at `drawScale`: above 2x (a phone at 2.5 or 3) the
  // triple-resolution one, scaled down rather than up.
  File& forScale(float drawScale) {
    if (drawScale < 1.5f && !plain.path.empty()) return plain;
    if (drawScale > 2.0f && !thrice.path.empty()) return thrice;
    return preferred();
  }
};

namespace {

// Named images are read once a launch, "AnswerBT" and "AnswerBT.png" alike. Keyed by resource folder too,
// so that a new folder never serves a stale picture.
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
  const std::filesystem::path asked(name);
  // A name stays inside the resource folder.
  if (name.empty() || asked.is_absolute() || std::ranges::count(asked, std::filesystem::path("..")) > 0) return {};
  const std::filesystem::path folder = Bundle::mainBundle().resourceDirectory();
  // "AnswerBT" means AnswerBT.png; the double-resolution file is preferred when there is one (it gives the
  // size in points), the triple-resolution one serves scales above 2.
  const std::string extension = asked.has_extension() ? asked.extension().string() : ".png";
  const std::string stem = asked.has_extension() ? (asked.parent_path() / asked.stem()).string() : name;
  auto& cache = namedImageCache();
  const auto key = std::make_pair(folder, stem + extension);
  {
    std::lock_guard lock(cache.mutex);
    if (auto it = cache.images.find(key); it != cache.images.end()) {
      Image image = it->second;
      image.m_source = name;
      return image;
    }
  }
  const std::pair<std::filesystem::path, float> candidates[] = {{folder / (stem + "@2x" + extension), 2.0f},
                                                                {folder / (stem + "@3x" + extension), 3.0f},
                                                                {folder / (stem + extension), 1.0f}};
  auto files = std::make_shared<Files>();
  Image image;
  for (const auto& [file, scale] : candidates) {
    if (!isFile(file)) continue;
    // Only the header is read now; the preferred file's gives the size in points.
    const auto info = codec::probeFile(file);
    if (!info) {
      /* TRANSLATORS: %1$s is the image's file name, %2$s the reason. */
      logNotice(Message("could not read the image %s: %s", file.filename().string(), info.error().message));
      if (image) continue;  // a broken plain file beside a good double-resolution one: the latter serves
      return {};
    }
    Files::File& slot = scale == 2 ? files->twice : scale == 3 ? files->thrice : files->plain;
    slot.path = file;
    slot.scale = scale;
    if (image.m_files) continue;  // the other files, kept for drawing at their scales
    image.m_files = files;
    image.m_scale = scale;
    image.m_source = name;
    image.m_size = {float(info->width) / scale, float(info->height) / scale};
    // A resource too large to decode whole is scaled while decoding, which changes its size: read it now.
    if (info->width > kMaxPhotoDimension || info->height > kMaxPhotoDimension) {
      auto px = files->decoded(slot);
      if (!px) return {};
      image.m_size = {float(px->width) / scale, float(px->height) / scale};
    }
  }
  if (!image) return {};
  std::lock_guard lock(cache.mutex);
  cache.images.emplace(key, image);
  return image;
}

std::shared_ptr<const PixelData> Image::pixels() const {
  if (m_files) return m_files->decoded(m_files->preferred());
  return m_pixels;
}

Image::Pixels Image::pixelsForScale(float drawScale) const {
  if (m_files) {
    Files::File& f = m_files->forScale(drawScale);
    return {m_files->decoded(f), f.scale};
  }
  return {m_pixels, m_scale};
}

void Image::prepare(float drawScale) const {
  if (m_files) m_files->decoded(m_files->forScale(drawScale), false);
}

bool Image::isDecoded(float scale) const {
  if (!m_files) return static_cast<bool>(m_pixels);
  std::lock_guard lock(m_files->mutex);
  const auto decoded = [&](const Files::File& f) { return f.pixels && (scale == 0 || f.scale == scale); };
  return decoded(m_files->plain) || decoded(m_files->twice) || decoded(m_files->thrice);
}

void Image::clearCache() {
  auto& cache = namedImageCache();
  std::lock_guard lock(cache.mutex);
  cache.images.clear();
}

Result<Image> Image::fromFile(const std::filesystem::path& file) {
  return fromFile(file, DecodeSize{kMaxPhotoDimension, 0, 0});
}

Result<Image> Image::fromFile(const std::filesystem::path& file, const DecodeSize& size) {
  auto pixels = codec::decodeFile(file, size);
  if (!pixels) return fail(std::move(pixels).error());
  const std::string name = file.filename().string();
  Image image = fromPixels(std::make_shared<const PixelData>(std::move(*pixels)), 1, "photo:" + name);
  image.m_file = name;
  return image;
}

Image Image::imageWithData(const Data& data) {
  // Only the header is read now, as for a named image: the pixels are decoded when first drawn (a photo
  // kept as the call's background shows only once the call comes in).
  const auto info = codec::probeMemory(data.bytes);
  if (!info) return {};  // as the platform's: no image, no reason
  auto files = std::make_shared<Files>();
  files->plain.bytes = data.bytes;
  files->plain.origin = data.origin;
  Image image;
  image.m_files = files;
  image.m_source = "jpeg:" + data.origin;
  image.m_size = {float(info->width), float(info->height)};
  // Too large to decode whole, it is scaled while decoding, which changes its size: decoded now.
  if (info->width > kMaxPhotoDimension || info->height > kMaxPhotoDimension) {
    auto px = files->decoded(files->plain);
    if (!px) return {};
    image.m_size = {float(px->width), float(px->height)};
  }
  return image;
}

Image Image::stretchableImageWithLeftCapWidth(long leftCapWidth, long topCapHeight) const {
  Image copy = *this;
  copy.m_leftCap = std::max(0L, leftCapWidth);
  copy.m_topCap = std::max(0L, topCapHeight);
  return copy;
}

Size Image::size() const {
  if (m_files) return m_size;
  if (!m_pixels) return {};
  return {float(m_pixels->width) / m_scale, float(m_pixels->height) / m_scale};
}

Data ImageJPEGRepresentation(const Image& image, double quality) {
  const auto pixels = image.pixels();
  if (!pixels) return {};
  return Data{codec::encodeJPEG(*pixels, quality), image.fileName().empty() ? image.source() : image.fileName()};
}

}  // namespace kit
