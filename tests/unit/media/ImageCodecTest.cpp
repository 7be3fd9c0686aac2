// SPDX-License-Identifier: GPL-3.0-or-later
// Decoding PNG and JPEG into premultiplied pixels, scaling while decoding, bounded memory, and JPEG encoding.
#include "platform/media/ImageCodec.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "MediaTestSupport.h"
#include "tests/support/Results.h"

namespace {

using namespace mediatest;
using testsupport::reasonOf;
namespace codec = kit::codec;

// Runs PNG and JPEG images, most of them made on the spot, through the codec and checks size,
// pixels, memory use and error text. Pixels are 32-bit words with alpha in the top byte, then red,
// green and blue, the colours already multiplied by alpha; argb builds the expected ones. Memory
// tests read the peak before and after a decode and bound the difference, so their files are
// written before the first reading. A failed decode or probe is judged by its reason, and both
// must give the same reason where an image is refused by its header.
std::uint32_t argb(int a, int r, int g, int b) {
  return (std::uint32_t(a) << 24) | (std::uint32_t(r) << 16) | (std::uint32_t(g) << 8) | std::uint32_t(b);
}

// The mean of |a - b| over every colour channel of two images of one size.
double meanDifference(const kit::PixelData& a, const kit::PixelData& b) {
  // Alpha is left out, hence three channels a pixel. Both images need the same number of pixels,
  // and at least one: the loop indexes b by the size of a, and the sum is divided by that size.
  double total = 0;
  for (std::size_t i = 0; i < a.argb.size(); ++i)
    for (int shift : {16, 8, 0}) total += std::abs(channel(a.argb[i], shift) - channel(b.argb[i], shift));
  return total / double(a.argb.size() * 3);
}

TEST(ImageCodecJpeg, RoundTripAtQualityNinetyKeepsThePixelsClose) {
  const kit::PixelData original = gradient(64, 48);
  const auto jpeg = codec::encodeJPEG(original, 0.9);
  // Checked before the first bytes are indexed.
  ASSERT_GT(jpeg.size(), 100u);
  // A JPEG stream begins with the start-of-image marker, FF D8.
  EXPECT_EQ(jpeg[0], 0xFF);
  EXPECT_EQ(jpeg[1], 0xD8);
  const auto decoded = codec::decodeMemory(jpeg, 4096);
  ASSERT_TRUE(decoded) << decoded.error().message;
  ASSERT_EQ(decoded->width, 64);
  ASSERT_EQ(decoded->height, 48);
  // JPEG is lossy, so the pixels are compared by their mean error, here under 2 of 255 levels, and
  // not one by one.
  EXPECT_LT(meanDifference(original, *decoded), 2.0);
  for (std::uint32_t p : decoded->argb) ASSERT_EQ(p >> 24, 0xffu) << "a JPEG is opaque";
}

TEST(ImageCodecJpeg, QualityRunsFromZeroToOneAndIsClamped) {
  const kit::PixelData original = gradient(128, 128);
  const auto low = codec::encodeJPEG(original, 0.1);
  const auto high = codec::encodeJPEG(original, 1.0);
  EXPECT_LT(low.size(), high.size());
  // Clamping is shown by equal bytes: -3 encodes just like 0, and 7 just like 1.
  EXPECT_EQ(codec::encodeJPEG(original, -3), codec::encodeJPEG(original, 0.0));
  EXPECT_EQ(codec::encodeJPEG(original, 7), high);
  for (double q : {-3.0, 0.0, 0.5, 7.0}) EXPECT_TRUE(codec::decodeMemory(codec::encodeJPEG(original, q), 4096));
}

TEST(ImageCodecJpeg, TransparentPixelsEncodeAsBlackAndEmptyImagesAsNothing) {
  // 16 times 16 is 256 pixels, all zero. A clear premultiplied pixel has no colour left, so it
  // turns black once JPEG drops the alpha.
  kit::PixelData clear{16, 16, std::vector<std::uint32_t>(256, 0)};
  const auto decoded = codec::decodeMemory(codec::encodeJPEG(clear, 0.9), 4096);
  ASSERT_TRUE(decoded);
  // Up to 2 levels above black are allowed for the loss in the encoding.
  EXPECT_LE(channel(decoded->argb[100], 16), 2);
  EXPECT_TRUE(codec::encodeJPEG(kit::PixelData{}, 0.9).empty());
  // The size claims 16 pixels but the vector holds none, so the encoder has to compare the two
  // before it reads.
  EXPECT_TRUE(codec::encodeJPEG(kit::PixelData{4, 4, {}}, 0.9).empty()) << "pixels missing";
}

TEST(ImageCodecJpeg, LargeImagesAreScaledByTheDecoderToFit) {
  ScratchFolder dir;
  writeBytes(dir / "big.jpg", codec::encodeJPEG(gradient(800, 600), 0.9));
  // The bound holds for the longer side, and the decoder scales in eighths. For 799 the full 800
  // is too wide, so seven eighths are taken: 700x525. For 50 even one eighth, 100x75, is too wide,
  // so it is averaged down by two, and 37.5 rows round up to 38.
  struct Case {
    int maxDimension, width, height;
  } cases[] = {{4096, 800, 600}, {800, 800, 600}, {799, 700, 525}, {400, 400, 300}, {100, 100, 75}, {50, 50, 38}};
  for (const auto& c : cases) {
    const auto decoded = codec::decodeFile(dir / "big.jpg", c.maxDimension);
    ASSERT_TRUE(decoded) << decoded.error().message;
    EXPECT_EQ(decoded->width, c.width) << "maxDimension " << c.maxDimension;
    EXPECT_EQ(decoded->height, c.height) << "maxDimension " << c.maxDimension;
    EXPECT_EQ(decoded->argb.size(), std::size_t(c.width) * std::size_t(c.height));
  }
}

TEST(ImageCodecPng, EveryColourTypeBecomesPremultipliedArgb) {
  ScratchFolder dir;
  struct Case {
    const char* name;
    PngLayout layout;
    // The bytes are as PNG stores them. In the 1-bit row, 0x40 is 01 and then padding: a black
    // pixel and a white one. A 16-bit channel is two bytes, high one first, so 0x80 0x00 becomes
    // 128. The palette row names entry 1 first, whose transparency is 0, so the first pixel is
    // clear.
    std::vector<png_byte> row;  // the one row of a 2x1 image
    // Expected colours are multiplied by alpha: full red at alpha 128 is 128, full green at alpha
    // 51 is 51, and grey 200 at alpha 0 is a zero word.
    std::uint32_t first, second;
  } cases[] = {
      {"grey", {2, 1, 8, PNG_COLOR_TYPE_GRAY, false, {}, {}}, {0x00, 0xC0}, argb(255, 0, 0, 0), argb(255, 0xC0, 0xC0, 0xC0)},
      {"grey 1-bit", {2, 1, 1, PNG_COLOR_TYPE_GRAY, false, {}, {}}, {0x40}, argb(255, 0, 0, 0), argb(255, 255, 255, 255)},
      {"grey alpha", {2, 1, 8, PNG_COLOR_TYPE_GRAY_ALPHA, false, {}, {}}, {200, 255, 200, 0}, argb(255, 200, 200, 200), 0},
      {"rgb", {2, 1, 8, PNG_COLOR_TYPE_RGB, false, {}, {}}, {255, 0, 0, 0, 0, 255}, argb(255, 255, 0, 0), argb(255, 0, 0, 255)},
      {"rgba half", {2, 1, 8, PNG_COLOR_TYPE_RGBA, false, {}, {}}, {255, 0, 0, 128, 0, 255, 0, 51},
       argb(128, 128, 0, 0), argb(51, 0, 51, 0)},
      {"rgb 16-bit", {2, 1, 16, PNG_COLOR_TYPE_RGB, false, {}, {}}, {0xFF, 0xFF, 0, 0, 0x80, 0x00, 0, 0, 0, 0, 0, 0},
       argb(255, 255, 0, 128), argb(255, 0, 0, 0)},
      {"palette with transparency",
       {2, 1, 8, PNG_COLOR_TYPE_PALETTE, false, {{10, 20, 30}, {200, 100, 50}}, {255, 0}},
       {1, 0},
       0,
       argb(255, 10, 20, 30)},
  };
  for (const auto& c : cases) {
    const fs::path file = dir / (std::string(c.name) + ".png");
    // The image has one row, so the callback ignores the row number and copies the bytes straight
    // in.
    writePng(file, c.layout, [&](int, png_bytep row) { std::copy(c.row.begin(), c.row.end(), row); });
    const auto decoded = codec::decodeFile(file, 4096);
    ASSERT_TRUE(decoded) << c.name << ": " << decoded.error().message;
    ASSERT_EQ(decoded->width, 2) << c.name;
    ASSERT_EQ(decoded->height, 1) << c.name;
    EXPECT_EQ(decoded->argb[0], c.first) << c.name;
    EXPECT_EQ(decoded->argb[1], c.second) << c.name;
  }
}

TEST(ImageCodecPng, InterlacedDecodesLikeProgressiveRows) {
  ScratchFolder dir;
  // Neither 37 nor 23 is a multiple of 8, so the interlacing passes end in partly filled blocks at
  // the right and bottom edges.
  std::vector<std::uint32_t> rgba(37 * 23);
  // These words are RGBA with alpha in the low byte, so the OR makes each pixel opaque while the
  // colours vary from one pixel to the next.
  for (std::size_t i = 0; i < rgba.size(); ++i) rgba[i] = std::uint32_t(i * 2654435761u) | 0xff;
  writeRgbaPng(dir / "plain.png", 37, 23, rgba, false);
  writeRgbaPng(dir / "interlaced.png", 37, 23, rgba, true);
  const auto plain = codec::decodeFile(dir / "plain.png", 4096);
  const auto interlaced = codec::decodeFile(dir / "interlaced.png", 4096);
  ASSERT_TRUE(plain);
  ASSERT_TRUE(interlaced);
  EXPECT_EQ(plain->argb, interlaced->argb);
  // Scaled down, both take the same averages.
  const auto plainSmall = codec::decodeFile(dir / "plain.png", 10);
  const auto interlacedSmall = codec::decodeFile(dir / "interlaced.png", 10);
  ASSERT_TRUE(plainSmall);
  ASSERT_TRUE(interlacedSmall);
  EXPECT_EQ(plainSmall->argb, interlacedSmall->argb);
}

TEST(ImageCodecPng, ScalingDownAveragesPremultipliedBoxes) {
  ScratchFolder dir;
  // 300x100: left third opaque white, middle third transparent, right third opaque red.
  std::vector<std::uint32_t> rgba(300 * 100);
  // The clear third stores green at alpha 0. Premultiplying turns it into a zero word, so the
  // green cannot show in the averages.
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 300; ++x) rgba[std::size_t(y * 300 + x)] = x < 100 ? 0xffffffffu : x < 200 ? 0x00ff0000u : 0xff0000ffu;
  writeRgbaPng(dir / "thirds.png", 300, 100, rgba);
  // Each target pixel averages 5 by 5 source pixels. The borders at columns 100 and 200 fall
  // exactly on target columns 20 and 40, so no box mixes two thirds, and pixels 10, 30 and 50 lie
  // in the middle of each.
  const auto small = codec::decodeFile(dir / "thirds.png", 60);
  ASSERT_TRUE(small);
  ASSERT_EQ(small->width, 60);
  ASSERT_EQ(small->height, 20);
  EXPECT_EQ(small->argb[10], argb(255, 255, 255, 255));
  EXPECT_EQ(small->argb[30], 0u) << "transparent stays transparent: no colour bleeds from a clear pixel";
  EXPECT_EQ(small->argb[50], argb(255, 255, 0, 0));
  // 301 columns into 60: every target pixel still covers five or six whole source columns.
  std::vector<std::uint32_t> white(301 * 7, 0xffffffffu);
  // Seven rows scaled by 60/301 come to about 1.4, which gives one row. White must stay exactly
  // white although the boxes differ in width, so the averages may not lose a level.
  writeRgbaPng(dir / "odd.png", 301, 7, white);
  const auto odd = codec::decodeFile(dir / "odd.png", 60);
  ASSERT_TRUE(odd);
  EXPECT_EQ(odd->width, 60);
  EXPECT_EQ(odd->height, 1);
  for (std::uint32_t p : odd->argb) EXPECT_EQ(p, 0xffffffffu);
  // Every channel is averaged on its own: columns alternate between two colours that differ in each.
  std::vector<std::uint32_t> stripes(8 * 2);
  // The width is even, so odd and even indexes are odd and even columns in both rows, and each 2
  // by 2 box holds both colours equally.
  for (std::size_t i = 0; i < stripes.size(); ++i) stripes[i] = i % 2 ? 0xc89764ffu : 0x0a141fffu;
  writeRgbaPng(dir / "stripes.png", 8, 2, stripes);
  const auto halved = codec::decodeFile(dir / "stripes.png", 4);
  ASSERT_TRUE(halved);
  ASSERT_EQ(halved->width, 4);
  ASSERT_EQ(halved->height, 1);
  // Halves round up: 85.5 gives 86 and 65.5 gives 66.
  for (std::uint32_t p : halved->argb) EXPECT_EQ(p, argb(255, 105, 86, 66));  // (10 + 200) / 2, (20 + 151) / 2, ...
}

// ---- huge images: decoded within a bounded amount of memory, or refused before anything is allocated ----

TEST(ImageCodecHuge, APngIsReadRowByRowIntoTheBound) {
  ScratchFolder dir;
  // One bit a pixel: 5 MB of rows, a few kilobytes of file; 160 MB once decoded whole.
  writePng(dir / "huge.png", {20000, 2000, 1, PNG_COLOR_TYPE_GRAY, false, {}, {}},
           [](int y, png_bytep row) { std::fill(row, row + 2500, y < 1000 ? 0x00 : 0xFF); });
  // Read after the file is written, so that writing it does not count against the decode.
  const std::uint64_t before = peakResidentBytes();
  const auto decoded = codec::decodeFile(dir / "huge.png", 4096);
  ASSERT_TRUE(decoded) << decoded.error().message;
  EXPECT_EQ(decoded->width, 4096);
  // 2000 rows times 4096/20000 is 409.6, rounded to 410.
  EXPECT_EQ(decoded->height, 410);
  // The upper 1000 rows are black and the lower ones white, so the first and last pixels show that
  // the rows were read to the end and in order.
  EXPECT_EQ(decoded->argb.front(), argb(255, 0, 0, 0));
  EXPECT_EQ(decoded->argb.back(), argb(255, 255, 255, 255));
  // The result takes about 7 MB, so 64 MiB leaves room for working rows but not for the 160 MB
  // image.
  EXPECT_LT(peakResidentBytes() - before, std::uint64_t(64) << 20);
}

TEST(ImageCodecHuge, APngOfTwentyThousandSquareNeedsOnlyItsHeaderToBeJudged) {
  ScratchFolder dir;
  // The file holds a header and no pixel rows, so a decode that gets past the size check must fail
  // for lack of data.
  writeBytes(dir / "plain.png", pngHeaderOnly(20000, 20000, false));
  writeBytes(dir / "interlaced.png", pngHeaderOnly(20000, 20000, true));
  const std::uint64_t before = peakResidentBytes();
  // Row by row it is read as far as the rows go (here, none): only the scaled result is allocated.
  const auto plain = codec::decodeFile(dir / "plain.png", 4096);
  EXPECT_FALSE(plain);
  EXPECT_TRUE(reasonOf(plain).starts_with("corrupt PNG data (")) << reasonOf(plain);
  // A 4096 by 4096 result is 64 MiB, while the whole image would take 1.6 GB: the bound tells the
  // two apart.
  EXPECT_LT(peakResidentBytes() - before, std::uint64_t(200) << 20);
  // The probe accepts the size, since a plain PNG this large can be read row by row.
  const auto info = codec::probeFile(dir / "plain.png");
  ASSERT_TRUE(info) << reasonOf(info);
  EXPECT_EQ(info->width, 20000);
  // An interlaced one would have to be held whole: refused.
  const auto interlaced = codec::decodeFile(dir / "interlaced.png", 4096);
  EXPECT_FALSE(interlaced);
  EXPECT_EQ(reasonOf(interlaced), "interlaced PNG image of 20000x20000 pixels is too large");
  // Beyond 20000x20000 even reading it row by row would take too long.
  writeBytes(dir / "larger.png", pngHeaderOnly(20001, 20000, false));
  const auto larger = codec::decodeFile(dir / "larger.png", 4096);
  EXPECT_FALSE(larger);
  EXPECT_EQ(reasonOf(larger), "PNG image of 20001x20000 pixels is too large");
  // The probe refuses what the decoder refuses, in the same words, so a caller learns it without
  // trying a decode.
  const auto largerProbed = codec::probeFile(dir / "larger.png");
  EXPECT_FALSE(largerProbed);
  EXPECT_EQ(reasonOf(largerProbed), "PNG image of 20001x20000 pixels is too large");
}

TEST(ImageCodecHuge, AJpegOfTwentyThousandSquareIsScaledByTheDecoder) {
  ScratchFolder dir;
  writeBytes(dir / "huge.jpg", flatGreyJpeg(20000, 20000));
  const std::uint64_t before = peakResidentBytes();
  const auto decoded = codec::decodeFile(dir / "huge.jpg", 4096);
  ASSERT_TRUE(decoded) << decoded.error().message;
  // Two eighths would be 5000, above the bound of 4096, so one eighth is taken, and it needs no
  // further averaging.
  EXPECT_EQ(decoded->width, 2500);  // an eighth
  EXPECT_EQ(decoded->height, 2500);
  // Index 1234567 is row 493, column 2067, well inside the image.
  EXPECT_EQ(decoded->argb[1234567], argb(255, 128, 128, 128));
  EXPECT_LT(peakResidentBytes() - before, std::uint64_t(300) << 20);
}

TEST(ImageCodecHuge, AJpegBeyondTheDecodersScalingIsAveragedFurther) {
  ScratchFolder dir;
  writeBytes(dir / "wide.jpg", flatGreyJpeg(60000, 800));
  const auto decoded = codec::decodeFile(dir / "wide.jpg", 4096);
  ASSERT_TRUE(decoded) << decoded.error().message;
  // One eighth is 7500x100, still too wide, so it is averaged down to 4096. The height follows:
  // 100 times 4096/7500 is 54.6, rounded to 55.
  EXPECT_EQ(decoded->width, 4096);
  EXPECT_EQ(decoded->height, 55);
  EXPECT_EQ(decoded->argb[100], argb(255, 128, 128, 128));
}

// The largest JPEG there can be is read from the file as it is decoded, an eighth of each row at a time:
// what is held is the result (4096 x 4096, 64 MiB) and a few rows, not the eighth-size image (196 MB).
TEST(ImageCodecHuge, AJpegOfFiftySixThousandSquareStaysWithinTheBoundWhileDecoding) {
  ScratchFolder dir;
  writeBytes(dir / "largest.jpg", flatGreyJpeg(56000, 56000));
  const std::uint64_t before = peakResidentBytes();
  const auto decoded = codec::decodeFile(dir / "largest.jpg", 4096);
  ASSERT_TRUE(decoded) << decoded.error().message;
  EXPECT_EQ(decoded->width, 4096);
  EXPECT_EQ(decoded->height, 4096);
  // Row 2000, column 17: a pixel from the middle rows, reached after much of the file has been
  // streamed.
  EXPECT_EQ(decoded->argb[4096 * 2000 + 17], argb(255, 128, 128, 128));
  // The 64 MiB are the result itself, so 4 MiB are left for the rows being worked on and the
  // decoder's own state.
  EXPECT_LE(peakResidentBytes() - before, (std::uint64_t(64) << 20) + (std::uint64_t(4) << 20));
}

// A photo to be drawn into a box is decoded only as large as covering the box needs, keeping its shape; one
// smaller than the box stays as it is.
TEST(ImageCodecCover, APhotoIsDecodedJustLargeEnoughToCoverTheBox) {
  ScratchFolder dir;
  writeBytes(dir / "landscape.jpg", codec::encodeJPEG(gradient(2000, 1500), 0.9));
  writeBytes(dir / "portrait.jpg", codec::encodeJPEG(gradient(1500, 2000), 0.9));
  writeBytes(dir / "small.jpg", codec::encodeJPEG(gradient(500, 400), 0.9));
  writeSolidPng(dir / "wide.png", 3000, 2000, 0x336699ffu);
  // The box is 640 by 960, and the larger of the two ratios wins so that both sides are covered.
  // For 2000x1500 that is 960/1500, or 0.64, which gives 1280x960; for 1500x2000 it is 0.48, which
  // gives 720x960. The 500x400 photo would have to grow, so it is left alone.
  struct Case {
    const char* file;
    int width, height;
  } cases[] = {{"landscape.jpg", 1280, 960}, {"portrait.jpg", 720, 960}, {"small.jpg", 500, 400}, {"wide.png", 1440, 960}};
  for (const auto& c : cases) {
    const auto decoded = codec::decodeFile(dir / c.file, kit::DecodeSize{4096, 640, 960});
    ASSERT_TRUE(decoded) << c.file << ": " << decoded.error().message;
    EXPECT_EQ(decoded->width, c.width) << c.file;
    EXPECT_EQ(decoded->height, c.height) << c.file;
  }
  // The scaled decode still shows the photo: the gradient's corners survive.
  const auto full = gradient(2000, 1500);
  const auto small = codec::decodeFile(dir / "landscape.jpg", kit::DecodeSize{4096, 640, 960});
  for (int shift : {16, 8}) {
    // The corner of the small image averages several source pixels and has been through JPEG, so
    // it is compared within 12 levels.
    EXPECT_NEAR(channel(small->argb[0], shift), channel(full.argb[0], shift), 12);
    EXPECT_NEAR(channel(small->argb.back(), shift), channel(full.argb.back(), shift), 12);
  }
}

TEST(ImageCodecHuge, ImagesThatMustBeHeldWholeAreRefusedFromTheHeader) {
  ScratchFolder dir;
  // Headers only: nothing past them is ever read, nothing is allocated for the pixels.
  std::vector<std::uint8_t> progressive = flatGreyJpeg(16, 16, true);
  // The offsets add up the start marker (2), the DQT marker and length (4) and its one table (65),
  // then the frame's marker, length and precision (5). The size is stored high byte first: 20000
  // is 78 times 256 plus 32. This relies on the quantization table being the first segment,
  // directly followed by the frame header.
  progressive[2 + 4 + 65 + 5] = 20000 >> 8;  // SOF2 height and width, after SOI and the DQT segment
  progressive[2 + 4 + 65 + 6] = 20000 & 0xff;
  progressive[2 + 4 + 65 + 7] = 20000 >> 8;
  progressive[2 + 4 + 65 + 8] = 20000 & 0xff;
  writeBytes(dir / "progressive.jpg", progressive);
  writeBytes(dir / "interlaced.png", pngHeaderOnly(20000, 20000, true));
  struct Case {
    const char* file;
    const char* reason;
  } cases[] = {{"progressive.jpg", "progressive JPEG image of 20000x20000 pixels is too large"},
               {"interlaced.png", "interlaced PNG image of 20000x20000 pixels is too large"}};
  for (const auto& c : cases) {
    const auto decoded = codec::decodeFile(dir / c.file, 4096);
    EXPECT_FALSE(decoded) << c.file;
    EXPECT_EQ(reasonOf(decoded), c.reason);
    // The probe reads the same header and must refuse it with the same reason.
    const auto probed = codec::probeFile(dir / c.file);
    EXPECT_FALSE(probed) << c.file;
    EXPECT_EQ(reasonOf(probed), c.reason);
  }
}

// ---- bad input ----------------------------------------------------------------------------------------

TEST(ImageCodecBadInput, EachFaultGivesItsOwnClearReason) {
  ScratchFolder dir;
  const auto jpeg = codec::encodeJPEG(gradient(256, 256), 0.9);
  writeSolidPng(dir / "good.png", 64, 64, 0x336699ffu);
  const auto png = readBytes(dir / "good.png");
  writeBytes(dir / "empty.jpg", {});
  writeText(dir / "text.jpg", "this is a note, not a photo\n");
  // The header is whole but the pixel data stops halfway, so the fault shows while decoding.
  writeBytes(dir / "half.jpg", {jpeg.begin(), jpeg.begin() + std::ptrdiff_t(jpeg.size() / 2)});
  // Twenty bytes end before the frame header that holds the size, which gives a different reason
  // from the half file.
  writeBytes(dir / "header.jpg", {jpeg.begin(), jpeg.begin() + 20});
  writeBytes(dir / "half.png", {png.begin(), png.begin() + std::ptrdiff_t(png.size() / 2)});
  // The eight signature bytes are enough to recognise a PNG, so the reason speaks of its data and
  // not of an unknown format.
  writeBytes(dir / "signature.png", {png.begin(), png.begin() + 8});
  // The content decides the format, not the extension: a file named .png with GIF bytes is refused
  // as neither PNG nor JPEG.
  writeBytes(dir / "gif.png", {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0});
  fs::create_directory(dir / "folder.jpg");

  // Just the start of each reason is compared, since some go on with details from the decoder.
  struct Case {
    const char* file;
    const char* reasonStart;
  } cases[] = {
      {"missing.jpg", "No such file"},
      {"empty.jpg", "the file is empty"},
      {"text.jpg", "not a PNG or JPEG image"},
      {"gif.png", "not a PNG or JPEG image"},
      {"half.jpg", "corrupt or truncated JPEG data ("},
      {"header.jpg", "truncated or invalid JPEG header"},
      {"half.png", "corrupt PNG data (truncated PNG data)"},
      {"signature.png", "corrupt PNG data (truncated PNG data)"},
      {"folder.jpg", "Is a directory"},
  };
  for (const auto& c : cases) {
    const auto decoded = codec::decodeFile(dir / c.file, 4096);
    EXPECT_FALSE(decoded) << c.file;
    EXPECT_TRUE(reasonOf(decoded).starts_with(c.reasonStart)) << c.file << ": " << reasonOf(decoded);
  }
  // The whole file decodes, so the failure of half.png comes from the cut and not from how the PNG
  // was written.
  EXPECT_TRUE(codec::decodeFile(dir / "good.png", 4096));
  // No bytes in memory give the same reason as an empty file.
  const auto empty = codec::decodeMemory({}, 4096);
  EXPECT_FALSE(empty);
  EXPECT_EQ(reasonOf(empty), "the file is empty");
}

// Each scan of a progressive JPEG walks the whole image again: past 500 of them the image is refused, not
// decoded for minutes.
TEST(ImageCodecBadInput, AJpegOfEndlessScansIsRefused) {
  // The scan counts are 64 times bits plus one: 0 gives 64 and 6 gives 448, both decoded, while 7
  // gives 512 and 10 gives 704, both past the limit of 500.
  const struct {
    int bits;  // 64 scans a bit, and 64 more
    const char* reason;  // empty: decoded
  } cases[] = {{0, ""},
               {6, ""},
               {7, "corrupt or truncated JPEG data (more than 500 scans)"},
               {10, "corrupt or truncated JPEG data (more than 500 scans)"}};
  for (const auto& c : cases) {
    const auto decoded = codec::decodeMemory(manyScansGreyJpeg(c.bits), 0);
    // A decoded image has an empty reason, so one comparison serves both the accepted and the
    // refused rows.
    EXPECT_EQ(reasonOf(decoded), c.reason) << 64 * (c.bits + 1) << " scans";
    if (decoded) {
      EXPECT_EQ(decoded->argb, std::vector<std::uint32_t>(64, 0xff808080u));
    }
  }
}

TEST(ImageCodecProbe, ReadsOnlyTheHeaderAndAgreesWithTheDecoder) {
  ScratchFolder dir;
  writeBytes(dir / "photo.jpg", codec::encodeJPEG(gradient(320, 200), 0.9));
  writeSolidPng(dir / "icon.png", 40, 30, 0xffffffffu);
  writeBytes(dir / "empty.png", {});
  writeText(dir / "note.jpg", "hello");
  // An EXIF-sized segment before the frame: the probe skips it without reading it.
  auto withExif = codec::encodeJPEG(gradient(10, 12), 0.9);
  // An APP1 marker followed by the length 0xFFF0, which counts its own two bytes but not the
  // marker.
  std::vector<std::uint8_t> app1 = {0xFF, 0xE1, 0xFF, 0xF0};
  // The marker's two bytes come on top of the stated length, so the segment ends exactly where the
  // next one begins.
  app1.resize(0xFFF0 + 2, 0x45);
  // It goes in after the two bytes of the start marker, which must stay first in the file.
  withExif.insert(withExif.begin() + 2, app1.begin(), app1.end());
  writeBytes(dir / "exif.jpg", withExif);

  struct Case {
    const char* file;
    bool ok;
    int width, height;
  } cases[] = {{"photo.jpg", true, 320, 200}, {"icon.png", true, 40, 30}, {"exif.jpg", true, 10, 12},
               {"empty.png", false, 0, 0},    {"note.jpg", false, 0, 0},  {"missing.png", false, 0, 0}};
  for (const auto& c : cases) {
    const auto info = codec::probeFile(dir / c.file);
    EXPECT_EQ(bool(info), c.ok) << c.file << ": " << reasonOf(info);
    if (info) {
      EXPECT_EQ(info->width, c.width) << c.file;
      EXPECT_EQ(info->height, c.height) << c.file;
      // What the probe accepts has to decode as well.
      EXPECT_TRUE(codec::decodeFile(dir / c.file, 4096)) << c.file;
    } else {
      EXPECT_FALSE(reasonOf(info).empty()) << c.file;
    }
    // The same bytes in memory tell the same.
    std::error_code missing;
    // A missing file has no bytes to compare in memory. The error_code form reports trouble
    // without throwing.
    if (!fs::exists(dir / c.file, missing)) continue;
    const auto inMemory = codec::probeMemory(readBytes(dir / c.file));
    EXPECT_EQ(bool(inMemory), c.ok) << c.file << " in memory: " << reasonOf(inMemory);
    if (inMemory && info) {
      EXPECT_EQ(inMemory->width, info->width) << c.file;
      EXPECT_EQ(inMemory->height, info->height) << c.file;
    } else if (!inMemory && !info) {
      // The reason must not depend on whether the bytes came from a file or from memory.
      EXPECT_EQ(reasonOf(inMemory), reasonOf(info)) << c.file;
    }
  }
}

}  // namespace
