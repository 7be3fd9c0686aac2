// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/media/ImageOrientation.h"

#include <utility>

#include "platform/media/JpegLibrary.h"
#include "platform/media/jpeg/JpegModule.h"

namespace kit::codec {

int exifOrientation(std::span<const std::uint8_t> app1) {
  if (app1.size() < 6 || app1.size() > 0xFFFF) return 1;
  // libexif reads it, in the JPEG module; without the module no JPEG is decoded, so none is turned.
  const auto module = jpegModule();
  return module ? (*module)->exif_orientation(app1.data(), app1.size()) : 1;
}

PixelData applyOrientation(PixelData in, int orientation) {
  if (orientation <= 1 || orientation > 8 || in.width <= 0 || in.height <= 0) return in;
  const std::size_t w = std::size_t(in.width), h = std::size_t(in.height);
  PixelData out;
  out.width = swapsSides(orientation) ? in.height : in.width;
  out.height = swapsSides(orientation) ? in.width : in.height;
  out.argb.resize(w * h);
  const std::size_t outW = std::size_t(out.width);
  // Where source pixel (x, y) lands in the upright picture.
  for (std::size_t y = 0; y < h; ++y) {
    const std::uint32_t* row = &in.argb[y * w];
    for (std::size_t x = 0; x < w; ++x) {
      std::size_t ux = x, uy = y;
      switch (orientation) {
        case 2: ux = w - 1 - x; break;                          // mirrored left to right
        case 3: ux = w - 1 - x; uy = h - 1 - y; break;          // upside down
        case 4: uy = h - 1 - y; break;                          // mirrored top to bottom
        case 5: ux = y; uy = x; break;                          // mirrored along the diagonal
        case 6: ux = h - 1 - y; uy = x; break;                  // turn a quarter clockwise
        case 7: ux = h - 1 - y; uy = w - 1 - x; break;          // mirrored along the other diagonal
        case 8: ux = y; uy = w - 1 - x; break;                  // turn a quarter anticlockwise
        default: break;
      }
      out.argb[uy * outW + ux] = row[x];
    }
  }
  return out;
}

}  // namespace kit::codec
