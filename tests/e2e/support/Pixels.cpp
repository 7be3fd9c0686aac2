// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/e2e/support/Pixels.h"

#include <cairo.h>

#include <algorithm>
#include <cstdlib>

namespace e2e {

// Moves PNGs in and out of packed RGB through cairo, and measures regions of the result. Cairo's
// rows lie `stride` bytes apart with one 32-bit word a pixel, while an Image row is exactly width
// * 3 bytes, so both directions convert pixel by pixel. The measuring functions first ask fits(),
// which lets at() index without checks of its own. bestMatch() is difference() repeated over a
// range of shifts.
Image Image::fromPng(const std::filesystem::path& file, std::string* error) {
  Image image;
  cairo_surface_t* s = cairo_image_surface_create_from_png(file.c_str());
  // On failure cairo returns a surface in an error state, not null, so the status is what tells,
  // and the surface is destroyed on this path too.
  if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
    if (error) *error = file.string() + ": " + cairo_status_to_string(cairo_surface_status(s));
    cairo_surface_destroy(s);
    return image;
  }
  image.width = cairo_image_surface_get_width(s);
  image.height = cairo_image_surface_get_height(s);
  const int stride = cairo_image_surface_get_stride(s);
  const unsigned char* data = cairo_image_surface_get_data(s);
  image.rgb.resize(static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 3);
  for (int y = 0; y < image.height; ++y) {
    const auto* row = reinterpret_cast<const std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
    for (int x = 0; x < image.width; ++x) {
      std::uint8_t* o = &image.rgb[(static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width) + static_cast<std::size_t>(x)) * 3];
      // Shifting the whole word works in either byte order: 0x00E6CC1A gives 230, 204, 26. The top
      // byte is dropped.
      o[0] = static_cast<std::uint8_t>(row[x] >> 16);
      o[1] = static_cast<std::uint8_t>(row[x] >> 8);
      o[2] = static_cast<std::uint8_t>(row[x]);
    }
  }
  cairo_surface_destroy(s);
  return image;
}

bool Image::writePng(const std::filesystem::path& file) const {
  if (empty()) return false;
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
  unsigned char* data = cairo_image_surface_get_data(s);
  const int stride = cairo_image_surface_get_stride(s);
  for (int y = 0; y < height; ++y) {
    auto* row = reinterpret_cast<std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
    for (int x = 0; x < width; ++x) {
      const std::uint8_t* p = &rgb[(static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 3];
      row[x] = (std::uint32_t(p[0]) << 16) | (std::uint32_t(p[1]) << 8) | p[2];
    }
  }
  // The pixels were written behind cairo's back, so it has to be told before it reads the surface.
  cairo_surface_mark_dirty(s);
  const bool ok = cairo_surface_write_to_png(s, file.c_str()) == CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(s);
  return ok;
}

Region whole(const Image& image) { return {0, 0, image.width, image.height}; }

namespace {
// Requiring a positive size also keeps difference() from dividing by zero.
bool fits(const Image& i, const Region& r) {
  return r.width > 0 && r.height > 0 && r.x >= 0 && r.y >= 0 && r.x + r.width <= i.width && r.y + r.height <= i.height;
}
// In an image 640 wide, pixel (20, 112) starts at byte (112 * 640 + 20) * 3 = 215100.
const std::uint8_t* at(const Image& i, int x, int y) {
  return &i.rgb[(static_cast<std::size_t>(y) * static_cast<std::size_t>(i.width) + static_cast<std::size_t>(x)) * 3];
}
}  // namespace

double difference(const Image& a, const Image& b, const Region& region, int shift) {
  if (!fits(a, region) || !fits(b, region)) return 1;
  // The test is strict: a channel that is off by 42 still counts as equal, one off by 43 does not.
  constexpr int kVisible = 42;
  long long differing = 0;
  for (int y = region.y; y < region.y + region.height; ++y)
    for (int x = region.x; x < region.x + region.width; ++x) {
      // With shift 3, column 10 of `a` is compared with column 7 of `b`, and columns 0 to 2 all
      // with column 0.
      const int bx = std::clamp(x - shift, 0, b.width - 1);  // the shaken screen's edge repeats
      const std::uint8_t* p = at(a, x, y);
      const std::uint8_t* q = at(b, bx, y);
      int most = 0;
      for (int c = 0; c < 3; ++c) most = std::max(most, std::abs(int(p[c]) - int(q[c])));
      if (most > kVisible) ++differing;
    }
  return double(differing) / (double(region.width) * double(region.height));
}

// Makes 2 * maxShift + 1 comparisons, 9 for a maxShift of 4. On a tie the leftmost shift is kept,
// since only a smaller difference replaces it. When the region does not fit, the default stays:
// difference 1, shift 0.
Match bestMatch(const Image& a, const Image& b, const Region& region, int maxShift) {
  Match best;
  for (int s = -maxShift; s <= maxShift; ++s) {
    const double d = difference(a, b, region, s);
    if (d < best.difference) best = {d, s};
  }
  return best;
}

int brightPixels(const Image& image, const Region& region, int level) {
  if (!fits(image, region)) return 0;
  int n = 0;
  for (int y = region.y; y < region.y + region.height; ++y)
    for (int x = region.x; x < region.x + region.width; ++x) {
      const std::uint8_t* p = at(image, x, y);
      // All three channels must pass, so a strong pure colour does not count as bright.
      if (p[0] > level && p[1] > level && p[2] > level) ++n;
    }
  return n;
}

int litPixels(const Image& image, const Region& region) {
  if (!fits(image, region)) return 0;
  int n = 0;
  for (int y = region.y; y < region.y + region.height; ++y)
    for (int x = region.x; x < region.x + region.width; ++x) {
      const std::uint8_t* p = at(image, x, y);
      // Near-black counts as black: (8, 8, 8) is dark, (0, 0, 9) is lit.
      if (p[0] > 8 || p[1] > 8 || p[2] > 8) ++n;
    }
  return n;
}

}  // namespace e2e
