// SPDX-License-Identifier: GPL-3.0-or-later
// Images by name from the resource folder, photos from files, and their JPEG encoding.
#include "platform/media/Image.h"

#include <gtest/gtest.h>

#include "MediaTestSupport.h"
#include "platform/media/ImageCodec.h"
#include "platform/media/PhotoAlbum.h"

namespace {

using namespace mediatest;

class ImageTest : public ::testing::Test {
 protected:
  ImageTest() {
    writeSolidPng(resources / "AnswerBT.png", 20, 10, 0xff0000ffu);
    writeSolidPng(resources / "AnswerBT@2x.png", 40, 20, 0x00ff00ffu);
    writeSolidPng(resources / "nil.png", 1, 1, 0x00000000u);
    writeSolidPng(resources / "TopDown@2x.png", 640, 100, 0x000000ffu);
    writeText(resources / "Broken.png", "not really");
  }

  ScratchFolder resources;
  ScratchFolder photos;
  TestPlatform platform{{resources.path(), resources / "defaults.sqlite3", {}, photos.path()}};
};

TEST_F(ImageTest, NamedFindsTheFileAsThePlatformDoes) {
  struct Case {
    const char* name;
    float scale;
    kit::Size points;
    int pixelWidth;
  } cases[] = {
      {"AnswerBT", 2, {20, 10}, 40},      // the double-resolution file wins
      {"AnswerBT.png", 2, {20, 10}, 40},
      {"nil.png", 1, {1, 1}, 1},          // only the plain file
      {"nil", 1, {1, 1}, 1},
      {"TopDown.png", 2, {320, 50}, 640},  // only the @2x file
  };
  for (const auto& c : cases) {
    const kit::Image image = kit::Image::named(c.name);
    ASSERT_TRUE(image) << c.name;
    EXPECT_EQ(image.scale(), c.scale) << c.name;
    EXPECT_EQ(image.size(), c.points) << c.name;
    EXPECT_EQ(image.pixels()->width, c.pixelWidth) << c.name;
    EXPECT_EQ(image.source(), c.name) << "the name as asked";
    EXPECT_EQ(image.fileName(), "") << c.name;
  }
}

TEST_F(ImageTest, NamedGivesNoImageForWhatIsNotAReadableResource) {
  for (const char* name : {"", "Missing", "Missing.png", "Broken", "../AnswerBT", "/etc/passwd"})
    EXPECT_FALSE(kit::Image::named(name)) << name;
  EXPECT_EQ(platform.log.lines, std::vector<std::string>{"could not read the image Broken.png: not a PNG or JPEG image"});
  EXPECT_EQ(kit::Image().size(), kit::Size{});
}

TEST_F(ImageTest, NamedImagesAreDecodedOnceUntilTheCacheIsCleared) {
  const kit::Image first = kit::Image::named("AnswerBT");
  EXPECT_EQ(kit::Image::named("AnswerBT").pixels(), first.pixels());
  writeSolidPng(resources / "AnswerBT@2x.png", 8, 8, 0xffffffffu);
  EXPECT_EQ(kit::Image::named("AnswerBT").pixels()->width, 40) << "still the cached one";
  kit::Image::clearCache();
  EXPECT_EQ(kit::Image::named("AnswerBT").pixels()->width, 8);
}

TEST_F(ImageTest, ANamedImageIsDecodedWhenFirstDrawnAndAtTheScaleDrawn) {
  const kit::Image image = kit::Image::named("AnswerBT");
  EXPECT_FALSE(image.isDecoded()) << "only the header is read when it is named";
  EXPECT_EQ(image.size(), (kit::Size{20, 10}));

  // Drawn at 1x: the plain file, not the double-resolution one.
  const kit::Image::Pixels plain = image.pixelsForScale(1);
  ASSERT_TRUE(plain.pixels);
  EXPECT_EQ(plain.pixels->width, 20);
  EXPECT_EQ(plain.scale, 1);
  EXPECT_TRUE(image.isDecoded(1));
  EXPECT_FALSE(image.isDecoded(2));

  const kit::Image::Pixels twice = image.pixelsForScale(2);
  EXPECT_EQ(twice.pixels->width, 40);
  EXPECT_EQ(twice.scale, 2);
  EXPECT_TRUE(kit::Image::named("AnswerBT.png").isDecoded(2)) << "both spellings share one image";

  // With only one file, every scale draws that one.
  EXPECT_EQ(kit::Image::named("TopDown").pixelsForScale(1).pixels->width, 640);
  EXPECT_EQ(kit::Image::named("nil").pixelsForScale(2).pixels->width, 1);
}

// A phone at 2.5x or 3x draws the triple-resolution file, scaled down, not the double one scaled up; the
// size in points stays the double file's.
TEST_F(ImageTest, ScalesAboveTwoDrawTheTripleResolutionFile) {
  writeSolidPng(resources / "Disc.png", 10, 10, 0xff0000ffu);
  writeSolidPng(resources / "Disc@2x.png", 20, 20, 0x00ff00ffu);
  writeSolidPng(resources / "Disc@3x.png", 30, 30, 0x0000ffffu);
  const kit::Image disc = kit::Image::named("Disc");
  ASSERT_TRUE(disc);
  EXPECT_EQ(disc.size(), (kit::Size{10, 10}));
  for (const auto& [scale, width] : {std::pair{1.0f, 10}, {2.0f, 20}, {2.5f, 30}, {3.0f, 30}, {4.0f, 30}}) {
    const kit::Image::Pixels px = disc.pixelsForScale(scale);
    ASSERT_TRUE(px.pixels) << scale;
    EXPECT_EQ(px.pixels->width, width) << scale;
    EXPECT_EQ(px.pixels->width / px.scale, 10.0f) << scale;
  }
  // Without a triple file, above 2x is drawn from the double one as before.
  EXPECT_EQ(kit::Image::named("AnswerBT").pixelsForScale(3).pixels->width, 40);
}

TEST_F(ImageTest, ANamedImageWhoseBodyIsBrokenIsDrawnAsNothingAndSaidOnce) {
  // A PNG cut after its header passes the probe; the decoder finds the fault when it is drawn.
  writeSolidPng(resources / "Cut@2x.png", 30, 30, 0xff00ffffu);
  auto bytes = readBytes(resources / "Cut@2x.png");
  bytes.resize(40);
  writeBytes(resources / "Cut@2x.png", bytes);
  const kit::Image cut = kit::Image::named("Cut");
  ASSERT_TRUE(cut) << "its header is sound";
  EXPECT_FALSE(cut.pixels());
  EXPECT_FALSE(cut.pixelsForScale(2).pixels);
  ASSERT_EQ(platform.log.lines.size(), 1u);
  EXPECT_TRUE(platform.log.lines[0].starts_with("could not read the image Cut@2x.png: ")) << platform.log.lines[0];
}

TEST_F(ImageTest, DataWhoseBodyIsBrokenIsDrawnAsNothingAndSaidOnce) {
  // A JPEG cut after its frame header passes the probe; the decoder finds the fault when it is drawn.
  auto bytes = kit::codec::encodeJPEG(gradient(64, 48), 0.9);
  bytes.resize(bytes.size() / 2);
  const kit::Image cut = kit::Image::imageWithData(kit::Data{bytes, "Cut.jpg"});
  ASSERT_TRUE(cut) << "its header is sound";
  EXPECT_EQ(cut.size(), (kit::Size{64, 48}));
  EXPECT_FALSE(cut.pixels());
  EXPECT_FALSE(cut.pixelsForScale(2).pixels);
  ASSERT_EQ(platform.log.lines.size(), 1u);
  EXPECT_TRUE(platform.log.lines[0].starts_with("could not read the image Cut.jpg: ")) << platform.log.lines[0];
}

TEST_F(ImageTest, StretchableCopySharesThePixelsAndTheSource) {
  const kit::Image plain = kit::Image::named("AnswerBT");
  const kit::Image stretchable = plain.stretchableImageWithLeftCapWidth(9, 0);
  EXPECT_EQ(stretchable.pixels(), plain.pixels());
  EXPECT_EQ(stretchable.source(), "AnswerBT");
  EXPECT_EQ(stretchable.leftCapWidth(), 9);
  EXPECT_EQ(stretchable.topCapHeight(), 0);
  EXPECT_TRUE(stretchable.isStretchable());
  EXPECT_FALSE(plain.isStretchable());
  EXPECT_FALSE(kit::Image().stretchableImageWithLeftCapWidth(3, 3));
}

TEST_F(ImageTest, APhotoGoesThroughJpegAndBackNamedAfterItsFile) {
  writeBytes(photos / "Beach.jpg", kit::codec::encodeJPEG(gradient(300, 200), 0.95));
  const auto read = kit::Image::fromFile(photos / "Beach.jpg");
  ASSERT_TRUE(read) << read.error().message;
  const kit::Image& photo = *read;
  EXPECT_EQ(photo.source(), "photo:Beach.jpg");
  EXPECT_EQ(photo.fileName(), "Beach.jpg");
  EXPECT_EQ(photo.size(), (kit::Size{300, 200}));

  const kit::Data jpeg = kit::ImageJPEGRepresentation(photo, 0.9);
  EXPECT_EQ(jpeg.origin, "Beach.jpg");
  ASSERT_GT(jpeg.length(), 0u);
  const kit::Image back = kit::Image::imageWithData(jpeg);
  ASSERT_TRUE(back);
  EXPECT_EQ(back.source(), "jpeg:Beach.jpg");
  EXPECT_EQ(back.size(), photo.size());
  // Its size comes from the header; the pixels only when they are first asked for.
  EXPECT_FALSE(back.isDecoded());
  ASSERT_TRUE(back.pixels());
  EXPECT_TRUE(back.isDecoded());
  EXPECT_EQ(back.pixels()->width, 300);
  EXPECT_NE(back.pixels(), photo.pixels());

  // An image that is no photo is named after its source.
  EXPECT_EQ(kit::ImageJPEGRepresentation(kit::Image::named("AnswerBT"), 0.9).origin, "AnswerBT");
  EXPECT_EQ(kit::ImageJPEGRepresentation(kit::Image(), 0.9), kit::Data{});
  EXPECT_FALSE(kit::Image::imageWithData(kit::Data{{1, 2, 3}, "junk"}));
  EXPECT_FALSE(kit::Image::imageWithData(kit::Data{}));
}

TEST_F(ImageTest, APhotoThatCannotBeReadSaysWhy) {
  writeText(photos / "notes.jpg", "shopping list");
  const auto notes = kit::Image::fromFile(photos / "notes.jpg");
  ASSERT_FALSE(notes);
  EXPECT_EQ(notes.error().message, "not a PNG or JPEG image");
  EXPECT_FALSE(kit::Image::fromFile(photos / "gone.jpg"));
}

TEST_F(ImageTest, AHugePhotoIsScaledToTheAlbumBound) {
  writeBytes(photos / "Panorama.jpg", flatGreyJpeg(12000, 3000));
  const auto read = kit::Image::fromFile(photos / "Panorama.jpg");
  ASSERT_TRUE(read);
  const kit::Image& photo = *read;
  EXPECT_LE(photo.pixels()->width, kit::kMaxPhotoDimension);
  EXPECT_LE(photo.pixels()->height, kit::kMaxPhotoDimension);
  EXPECT_EQ(photo.pixels()->width, 3000);  // a quarter
}

}  // namespace
