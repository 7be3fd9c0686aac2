// SPDX-License-Identifier: GPL-3.0-or-later
// A picked photo is decoded once, only as large as the screen ever draws it (covering 640 x 960 pixels,
// the 320 x 480-point screen at scale 2), and that is what the previews show and the store keeps.
#include <gtest/gtest.h>

#include "MediaTestSupport.h"
#include "app/ViewController.h"
#include "platform/media/ImageCodec.h"
#include "platform/store/UserDefaults.h"
#include "tests/unit/app/HostFixture.h"

namespace {

using namespace mediatest;

TEST(PickedPhoto, IsKeptAndStoredAtTheLargestSizeTheScreenDraws) {
  struct Case {
    const char* file;
    int width, height;       // of the photo
    int keptW, keptH;        // what is kept and stored
  } cases[] = {
      {"landscape.jpg", 4000, 3000, 1280, 960},  // aspect fill: the height decides, the sides are cut when drawn
      {"portrait.jpg", 3000, 4000, 720, 960},
      {"small.jpg", 400, 300, 400, 300},         // never made larger
  };
  testing_support::HostFixture app;
  const fs::path album = app.dir() / "photos";
  fs::create_directories(album);
  for (const auto& c : cases) writeBytes(album / c.file, kit::codec::encodeJPEG(gradient(c.width, c.height), 0.9));
  ASSERT_EQ(app.run("launch\nsend incoming\ntype Text \"Bob\"\nsend Next1:\n"), 0) << app.errors();
  for (const auto& c : cases) {
    ASSERT_EQ(app.run(std::string("tap backgroundButton\nphoto ") + c.file + "\n"), 0) << app.errors();
    ViewController& vc = app.vc();
    const auto picked = vc.ui.Review1.image().pixels();
    ASSERT_TRUE(picked) << c.file;
    EXPECT_EQ(picked->width, c.keptW) << c.file;
    EXPECT_EQ(picked->height, c.keptH) << c.file;
    EXPECT_EQ(vc.ui.Review2.image().pixels(), picked) << c.file << ": the previews share one copy";
    const auto stored = kit::UserDefaults::standardUserDefaults().dataForKey("image");
    ASSERT_TRUE(stored) << c.file;
    const auto decoded = kit::codec::decodeMemory(stored->bytes, 0);
    ASSERT_TRUE(decoded) << c.file;
    EXPECT_EQ(decoded->width, c.keptW) << c.file;
    EXPECT_EQ(decoded->height, c.keptH) << c.file;
  }
}

// On a larger screen the photo is kept as large as covering that screen at 2x needs.
TEST(PickedPhoto, ALargerScreenKeepsItLarger) {
  testing_support::HostFixture app(PELLIMORE_RESOURCE_DIR, {412, 915});
  const fs::path album = app.dir() / "photos";
  fs::create_directories(album);
  writeBytes(album / "landscape.jpg", kit::codec::encodeJPEG(gradient(4000, 3000), 0.9));
  ASSERT_EQ(app.run("launch\nsend incoming\ntype Text \"Bob\"\nsend Next1:\ntap backgroundButton\nphoto landscape.jpg\n"), 0)
      << app.errors();
  const auto picked = app.vc().ui.Review1.image().pixels();
  ASSERT_TRUE(picked);
  EXPECT_EQ(picked->height, 1830);
  EXPECT_GE(picked->width, 824);
}

}  // namespace
