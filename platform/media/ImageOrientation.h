// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A photo's EXIF orientation: which way up the camera held it. Cameras store the pixels as the sensor read
// them and say in the tag how to turn them; we turn them once, on loading, so every view, thumbnail and
// stored copy is upright.
#include <cstdint>
#include <span>

#include "platform/media/Image.h"

namespace kit::codec {

// The orientation tag's value (1 to 8, as EXIF numbers them: 1 upright, 3 upside down, 6 turned a quarter
// clockwise to be seen upright, 8 a quarter anticlockwise, 2/4/5/7 their mirror images) from the body of a
// JPEG APP1 segment ("Exif\0\0" and a TIFF structure), read by libexif in the JPEG module. 1 when there is
// no valid tag, or no JPEG module (JpegLibrary.h).
int exifOrientation(std::span<const std::uint8_t> app1);

// Whether the orientation exchanges width and height (5 to 8).
inline bool swapsSides(int orientation) { return orientation >= 5 && orientation <= 8; }

// The pixels turned upright.
PixelData applyOrientation(PixelData pixels, int orientation);

}  // namespace kit::codec
