// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The shade under an alert: black, 40 % opaque out to 8 % of the screen's height from its middle, 72 %
// from 60 % of it on, growing evenly between. Its coverage is computed into a mask once for a screen size.

namespace render {

// The shade's coverage (0-255) at a pixel `distanceSquared` pixels squared from the middle of a screen
// `height` pixels high.
unsigned char alertShadeAt(double distanceSquared, int height);

// The shade's coverage of every pixel of a screen of `width` x `height` pixels (measured from pixel
// centres), one byte a pixel, rows `stride` bytes apart from `data`.
void paintAlertShade(unsigned char* data, int stride, int width, int height);

}  // namespace render
