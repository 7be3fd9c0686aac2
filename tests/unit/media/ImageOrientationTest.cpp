// SPDX-License-Identifier: GPL-3.0-or-later
// Photos come out upright whatever EXIF orientation the camera wrote: the decoder, the album's probe, the
// picker (previews, the call background and the stored JPEG) and the album's thumbnails.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <tuple>

#include "MediaTestSupport.h"
#include "app/ViewController.h"
#include "platform/media/ImageCodec.h"
#include "platform/store/UserDefaults.h"
#include "render/RenderCache.h"
#include "tests/unit/app/HostFixture.h"

namespace {

using namespace mediatest;
namespace codec = kit::codec;

// Four greys: JPEG keeps brightness at full resolution (colour at half, which would blur the quadrants' edges).
enum Colour { Black, Dark, Light, White };
constexpr std::uint32_t kColours[] = {0xff000000u, 0xff555555u, 0xffaaaaaau, 0xffffffffu};

// As the camera stored it: 8 x 4 pixels, quadrants Black | Dark over Light | White.
kit::PixelData storedQuadrants() {
  kit::PixelData p{8, 4, std::vector<std::uint32_t>(32)};
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 8; ++x) p.argb[std::size_t(y * 8 + x)] = kColours[(y < 2 ? 0 : 2) + (x < 4 ? 0 : 1)];
  return p;
}

// An APP1 segment holding only an orientation tag, in either byte order, put right after the start of image.
std::vector<std::uint8_t> withOrientation(std::vector<std::uint8_t> jpeg, int orientation, bool bigEndian) {
  auto u16 = [&](std::vector<std::uint8_t>& v, unsigned x) {
    if (bigEndian) v.insert(v.end(), {std::uint8_t(x >> 8), std::uint8_t(x)});
    else v.insert(v.end(), {std::uint8_t(x), std::uint8_t(x >> 8)});
  };
  auto u32 = [&](std::vector<std::uint8_t>& v, unsigned x) {
    if (bigEndian) { u16(v, x >> 16); u16(v, x & 0xffff); }
    else { u16(v, x & 0xffff); u16(v, x >> 16); }
  };
  std::vector<std::uint8_t> body = {'E', 'x', 'i', 'f', 0, 0};
  body.insert(body.end(), bigEndian ? std::initializer_list<std::uint8_t>{'M', 'M'} : std::initializer_list<std::uint8_t>{'I', 'I'});
  u16(body, 42);
  u32(body, 8);                    // the first directory right after this header
  u16(body, 1);                    // one entry:
  u16(body, 0x0112);               //   Orientation
  u16(body, 3);                    //   SHORT
  u32(body, 1);                    //   one value
  u16(body, unsigned(orientation));
  u16(body, 0);                    //   padding of the four-byte value field
  u32(body, 0);                    // no next directory
  std::vector<std::uint8_t> segment = {0xFF, 0xE1, std::uint8_t((body.size() + 2) >> 8), std::uint8_t(body.size() + 2)};
  segment.insert(segment.end(), body.begin(), body.end());
  jpeg.insert(jpeg.begin() + 2, segment.begin(), segment.end());
  return jpeg;
}

struct Upright {
  int orientation;
  int width, height;
  std::array<Colour, 4> quadrants;  // top left, top right, bottom left, bottom right of what is shown
};

constexpr Upright kUpright[] = {
    {1, 8, 4, {Black, Dark, Light, White}},   // as stored
    {2, 8, 4, {Dark, Black, White, Light}},   // mirrored left to right
    {3, 8, 4, {White, Light, Dark, Black}},   // upside down
    {4, 8, 4, {Light, White, Black, Dark}},   // mirrored top to bottom
    {5, 4, 8, {Black, Light, Dark, White}},   // mirrored along the diagonal
    {6, 4, 8, {Light, Black, White, Dark}},   // turned a quarter clockwise
    {7, 4, 8, {White, Dark, Light, Black}},   // mirrored along the other diagonal
    {8, 4, 8, {Dark, White, Black, Light}},   // turned a quarter anticlockwise
};

// Every pixel has the colour of its quadrant (JPEG's loss allowed for).
void expectQuadrants(const kit::PixelData& px, const Upright& u, const std::string& what) {
  ASSERT_EQ(px.width, u.width) << what;
  ASSERT_EQ(px.height, u.height) << what;
  for (int y = 0; y < px.height; ++y)
    for (int x = 0; x < px.width; ++x) {
      const std::uint32_t want = kColours[u.quadrants[std::size_t((y < px.height / 2 ? 0 : 2) + (x < px.width / 2 ? 0 : 1))]];
      const std::uint32_t got = px.argb[std::size_t(y * px.width + x)];
      for (int shift : {16, 8, 0})
        ASSERT_NEAR(channel(got, shift), channel(want, shift), 24) << what << " at " << x << "," << y;
    }
}

std::vector<std::uint8_t> orientedFixture(int orientation, bool bigEndian = false) {
  return withOrientation(codec::encodeJPEG(storedQuadrants(), 1.0), orientation, bigEndian);
}

TEST(ImageOrientation, EveryOrientationDecodesUprightInBothByteOrders) {
  ScratchFolder dir;
  for (const Upright& u : kUpright)
    for (bool bigEndian : {false, true}) {
      const std::string what = "orientation " + std::to_string(u.orientation) + (bigEndian ? " (MM)" : " (II)");
      const auto file = dir / ("o" + std::to_string(u.orientation) + (bigEndian ? "m" : "i") + ".jpg");
      writeBytes(file, orientedFixture(u.orientation, bigEndian));
      const auto fromFile = codec::decodeFile(file, 4096);
      ASSERT_TRUE(fromFile) << what << ": " << fromFile.error().message;
      expectQuadrants(*fromFile, u, what + ", from the file");
      const auto fromMemory = codec::decodeMemory(orientedFixture(u.orientation, bigEndian), 4096);
      ASSERT_TRUE(fromMemory) << what;
      expectQuadrants(*fromMemory, u, what + ", from memory");
      const auto probed = codec::probeFile(file);
      ASSERT_TRUE(probed) << what;
      EXPECT_EQ(probed->width, u.width) << what << ": the album's probe gives the size as shown";
      EXPECT_EQ(probed->height, u.height) << what;
      const auto probedInMemory = codec::probeMemory(orientedFixture(u.orientation, bigEndian));
      ASSERT_TRUE(probedInMemory) << what;
      EXPECT_EQ(probedInMemory->width, u.width) << what;
      EXPECT_EQ(probedInMemory->height, u.height) << what;
    }
}

TEST(ImageOrientation, ATagThatIsNoOrientationLeavesThePixelsAsStored) {
  for (int value : {0, 9, 0xffff}) {
    const auto decoded = codec::decodeMemory(orientedFixture(value), 4096);
    ASSERT_TRUE(decoded) << value;
    expectQuadrants(*decoded, kUpright[0], "value " + std::to_string(value));
  }
  // An EXIF segment that is cut or holds no TIFF structure is ignored, the photo still decodes.
  auto cut = codec::encodeJPEG(storedQuadrants(), 1.0);
  const std::vector<std::uint8_t> broken = {0xFF, 0xE1, 0x00, 0x0C, 'E', 'x', 'i', 'f', 0, 0, 'I', 'I', 42, 0};
  cut.insert(cut.begin() + 2, broken.begin(), broken.end());
  const auto decoded = codec::decodeMemory(cut, 4096);
  ASSERT_TRUE(decoded);
  expectQuadrants(*decoded, kUpright[0], "a cut EXIF segment");
}

// The whole road of a picked photo: previews as picked, the stored JPEG upright with no orientation tag left
// (nothing would turn it again), the call background decoded from it, the album's thumbnail.
TEST(ImageOrientation, APickedPhotoIsUprightEverywhereAndStoredWithoutTheTag) {
  testing_support::HostFixture app;
  const fs::path album = app.dir() / "photos";
  fs::create_directories(album);
  const Upright& turned = kUpright[5];  // 6: a portrait photo taken with the phone upright
  writeBytes(album / "portrait.jpg", orientedFixture(turned.orientation));
  ASSERT_EQ(app.run("launch\nsend incoming\ntype Text \"Bob\"\nsend Next1:\ntap backgroundButton\nphoto portrait.jpg\nsend Start\n"), 0)
      << app.errors();
  ViewController& vc = app.vc();
  expectQuadrants(*vc.ui.Review1.image().pixels(), turned, "Review1");
  expectQuadrants(*vc.ui.Review2.image().pixels(), turned, "Review2");
  expectQuadrants(*vc.ui.BG.image().pixels(), turned, "BG");
  expectQuadrants(*vc.ui.BG2.image().pixels(), turned, "BG2, the call background");

  const auto storedData = kit::UserDefaults::standardUserDefaults().dataForKey("image");
  ASSERT_TRUE(storedData && !storedData->bytes.empty());
  const kit::Data& stored = *storedData;
  const std::string bytes(stored.bytes.begin(), stored.bytes.end());
  EXPECT_EQ(bytes.find("Exif"), std::string::npos) << "the stored JPEG carries no EXIF segment";
  const auto decoded = codec::decodeMemory(stored.bytes, 0);
  ASSERT_TRUE(decoded);
  expectQuadrants(*decoded, turned, "the stored JPEG");

  render::RenderCache cache;
  cairo_surface_t* thumb = cache.thumbnail(album / "portrait.jpg", 8);
  ASSERT_TRUE(thumb);
  cairo_surface_flush(thumb);
  // The square is cut from the middle of the 4 x 8 upright photo, scaled to 8 x 16: its top is the top
  // half's bottom rows, its bottom the bottom half's top rows.
  const auto* data = reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(thumb));
  const int stride = cairo_image_surface_get_stride(thumb) / 4;
  const auto at = [&](int x, int y) { return data[y * stride + x]; };
  for (auto [x, y, quadrant] : {std::tuple{1, 1, 0}, {6, 1, 1}, {1, 6, 2}, {6, 6, 3}}) {
    const std::uint32_t want = kColours[turned.quadrants[std::size_t(quadrant)]];
    for (int shift : {16, 8, 0}) EXPECT_NEAR(channel(at(x, y), shift), channel(want, shift), 24) << "thumbnail " << x << "," << y;
  }
}

}  // namespace
