// SPDX-License-Identifier: GPL-3.0-or-later
#include "render/DesktopThumbnails.h"

#include "render/ThumbnailLoader.h"

#include <glib.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <string_view>
#include <vector>

namespace render {

namespace {

// The sizes the cache keeps, smallest first: a thumbnail fits a square of this many pixels.
constexpr std::array<std::pair<const char*, int>, 4> kFolders{{{"normal", 128}, {"large", 256}, {"x-large", 512},
                                                               {"xx-large", 1024}}};
// A thumbnail of the largest size is at most 1024 pixels a side and rarely over a megabyte: anything
// much larger is no thumbnail, and is not read.
constexpr std::uintmax_t kMaxFileBytes = 8u << 20;
constexpr std::uint32_t kMaxSide = 2048;

std::uint32_t bigEndian(const unsigned char* p) {
  return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | std::uint32_t(p[3]);
}

struct PngFacts {
  std::uint32_t width = 0, height = 0;
  std::optional<std::string> uri, mtime;
};

// The header and the uncompressed text chunks (tEXt, and iTXt without compression) of a PNG; nullopt when
// it is not one. The cache's writers put Thumb::URI and Thumb::MTime in tEXt chunks.
std::optional<PngFacts> pngFacts(std::string_view png) {
  static constexpr std::string_view kSignature("\x89PNG\r\n\x1a\n", 8);
  if (!png.starts_with(kSignature)) return std::nullopt;
  PngFacts facts;
  std::size_t at = kSignature.size();
  bool header = false;
  while (at + 12 <= png.size()) {
    const auto* p = reinterpret_cast<const unsigned char*>(png.data() + at);
    const std::uint32_t length = bigEndian(p);
    const std::string_view type = png.substr(at + 4, 4);
    if (length > png.size() - at - 12) return std::nullopt;  // cut short
    const std::string_view data = png.substr(at + 8, length);
    at += 12 + std::size_t(length);
    if (!header) {
      if (type != "IHDR" || length < 8) return std::nullopt;
      facts.width = bigEndian(reinterpret_cast<const unsigned char*>(data.data()));
      facts.height = bigEndian(reinterpret_cast<const unsigned char*>(data.data()) + 4);
      header = true;
      continue;
    }
    if (type == "IEND") break;
    const auto keyEnd = data.find('\0');
    if (keyEnd == std::string_view::npos) continue;
    const std::string_view key = data.substr(0, keyEnd);
    std::optional<std::string> value;
    if (type == "tEXt") {
      value = std::string(data.substr(keyEnd + 1));
    } else if (type == "iTXt" && data.size() > keyEnd + 2 && data[keyEnd + 1] == 0) {
      // keyword \0 compression-flag method language \0 translated-keyword \0 text
      const auto language = data.find('\0', keyEnd + 3);
      const auto translated = language == std::string_view::npos ? language : data.find('\0', language + 1);
      if (translated != std::string_view::npos) value = std::string(data.substr(translated + 1));
    }
    if (!value) continue;
    if (key == "Thumb::URI") facts.uri = std::move(value);
    else if (key == "Thumb::MTime") facts.mtime = std::move(value);
  }
  if (!header) return std::nullopt;
  return facts;
}

std::optional<std::string> readSmallFile(const std::filesystem::path& file) {
  std::error_code ec;
  const auto size = std::filesystem::file_size(file, ec);
  if (ec || size > kMaxFileBytes) return std::nullopt;
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::string bytes(static_cast<std::size_t>(size), '\0');
  if (!in.read(bytes.data(), std::streamsize(bytes.size()))) return std::nullopt;
  return bytes;
}

Surface decodedPng(const std::string& png) {
  struct Reader {
    std::string_view rest;
  } reader{png};
  Surface image(cairo_image_surface_create_from_png_stream(
      [](void* closure, unsigned char* data, unsigned int length) {
        auto& r = *static_cast<Reader*>(closure);
        if (r.rest.size() < length) return CAIRO_STATUS_READ_ERROR;
        std::memcpy(data, r.rest.data(), length);
        r.rest.remove_prefix(length);
        return CAIRO_STATUS_SUCCESS;
      },
      &reader));
  if (cairo_surface_status(image.get()) != CAIRO_STATUS_SUCCESS) return nullptr;
  return image;
}

}  // namespace

std::string thumbnailUri(const std::filesystem::path& file) {
  std::error_code ec;
  const auto absolute = std::filesystem::absolute(file, ec);
  if (ec) return {};
  gchar* uri = g_filename_to_uri(absolute.c_str(), nullptr, nullptr);
  if (!uri) return {};
  std::string result(uri);
  g_free(uri);
  return result;
}

Surface desktopThumbnail(const std::filesystem::path& file, int side, const std::filesystem::path& thumbnails) {
  if (side <= 0 || thumbnails.empty()) return nullptr;
  struct stat st {};
  if (::stat(file.c_str(), &st) != 0) return nullptr;
  const std::string uri = thumbnailUri(file);
  if (uri.empty()) return nullptr;
  gchar* md5 = g_compute_checksum_for_string(G_CHECKSUM_MD5, uri.c_str(), -1);
  const std::string name = std::string(md5) + ".png";
  g_free(md5);
  const std::string mtime = std::to_string(static_cast<long long>(st.st_mtime));
  for (const auto& [folder, box] : kFolders) {
    // A thumbnail fits its box, so a folder whose box is smaller than the cell has none large enough.
    if (box < side) continue;
    const auto png = readSmallFile(thumbnails / folder / name);
    if (!png) continue;
    const auto facts = pngFacts(*png);
    // Made from this file as it is now; one without the two facts cannot be told fresh, and is not used.
    if (!facts || facts->uri != uri || facts->mtime != mtime) continue;
    if (facts->width > kMaxSide || facts->height > kMaxSide) continue;
    if (std::min(facts->width, facts->height) < std::uint32_t(side)) continue;  // would be drawn blurred
    Surface image = decodedPng(*png);
    if (!image) continue;
    const int w = cairo_image_surface_get_width(image.get()), h = cairo_image_surface_get_height(image.get());
    if (std::min(w, h) < side) continue;
    // Aspect fill, as a decoded photo is cut: the shorter side fills the square.
    return thumbnailSurface(side, [&](cairo_t* cr) {
      const double k = double(side) / std::min(w, h);
      cairo_translate(cr, (side - w * k) / 2, (side - h * k) / 2);
      cairo_scale(cr, k, k);
      cairo_set_source_surface(cr, image.get(), 0, 0);
      cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
      cairo_paint(cr);
    });
  }
  return nullptr;
}

}  // namespace render
