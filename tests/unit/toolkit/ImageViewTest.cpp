// SPDX-License-Identifier: GPL-3.0-or-later
// An image view: a new picture redraws its rectangle; the same picture again, or one in a view that
// shows nowhere, asks for nothing.
#include <gtest/gtest.h>

#include <memory>

#include "platform/media/Image.h"
#include "platform/toolkit/ImageView.h"
#include "tests/unit/toolkit/ToolkitFixture.h"

namespace {

using ImageViewTest = toolkit_test::Toolkit;

kit::Image solid(int w, int h) {
  kit::PixelData pixels;
  pixels.width = w;
  pixels.height = h;
  pixels.argb.assign(std::size_t(w) * std::size_t(h), 0xff336699u);
  return kit::Image::fromPixels(std::make_shared<const kit::PixelData>(std::move(pixels)), 1, "solid");
}

TEST_F(ImageViewTest, ANewPictureRedrawsItsRectangle) {
  auto view = show(kit::ImageView::make(kit::makeRect(0, 0, 320, 240)));
  EXPECT_FALSE(view.image());
  const kit::Image photo = solid(4, 3);
  view.setImage(photo);
  EXPECT_EQ(view.image(), photo);
  const kit::Damage damage = recorder.takeDamage();
  ASSERT_EQ(damage.rects().size(), 1u);
  EXPECT_EQ(damage.rects()[0], view.damageRect());
  view.setImage(photo);
  EXPECT_TRUE(recorder.takeDamage().empty()) << "the same picture changes nothing";
  view.setImage(kit::Image{});
  EXPECT_FALSE(view.image());
  EXPECT_FALSE(recorder.takeDamage().empty()) << "taking it away does";
}

}  // namespace
