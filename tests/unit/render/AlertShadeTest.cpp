// SPDX-License-Identifier: GPL-3.0-or-later
// The shade under an alert: the mask made by stepping through its levels holds, at every pixel and every
// screen size (odd ones too), the coverage computed for that pixel alone; 40 % in the middle, 72 % at the
// corners of a tall screen.
#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

#include "render/AlertShade.h"

namespace {

struct Size {
  int width, height;
};

TEST(AlertShade, EveryPixelHoldsItsOwnCoverageAtEverySize) {
  for (const Size size : {Size{640, 960}, Size{641, 959}, Size{720, 1440}, Size{1080, 2340}, Size{960, 640},
                          Size{320, 480}, Size{1, 1}, Size{2, 3}, Size{7, 1}}) {
    const int stride = size.width + 5;  // rows wider than the screen: nothing is written past its width
    std::vector<unsigned char> mask(std::size_t(stride) * std::size_t(size.height), 0xEE);
    render::paintAlertShade(mask.data(), stride, size.width, size.height);
    const double cx = size.width / 2.0, cy = size.height / 2.0;
    int wrong = 0;
    for (int y = 0; y < size.height; ++y) {
      for (int x = 0; x < stride; ++x) {
        const unsigned char got = mask[std::size_t(y) * std::size_t(stride) + std::size_t(x)];
        const double dx = cx - (x + 0.5), dy = cy - (y + 0.5);
        const unsigned char want = x < size.width ? render::alertShadeAt(dx * dx + dy * dy, size.height) : 0xEE;
        if (got != want && ++wrong <= 3)
          ADD_FAILURE() << size.width << " x " << size.height << " at (" << x << ", " << y << "): " << int(got)
                        << ", not " << int(want);
      }
    }
    EXPECT_EQ(wrong, 0) << size.width << " x " << size.height;
  }
}

TEST(AlertShade, IsLightestInTheMiddleAndDarkestAtTheCorners) {
  EXPECT_EQ(render::alertShadeAt(0, 960), 102);           // 40 %
  EXPECT_EQ(render::alertShadeAt(76.0 * 76.0, 960), 102);  // still within 8 % of the height
  EXPECT_EQ(render::alertShadeAt(320.0 * 320.0 + 480.0 * 480.0, 960), 184);  // 72 %
  EXPECT_LT(render::alertShadeAt(200.0 * 200.0, 960), render::alertShadeAt(400.0 * 400.0, 960));
}

}  // namespace
