// SPDX-License-Identifier: GPL-3.0-or-later
// The desktop's thumbnail cache serves the grid: a photo whose thumbnail the desktop made from it as it is
// now is shown from that thumbnail (green here, where the photo itself is red), and one whose thumbnail is
// stale, another file's, too small for the cell or damaged is decoded from the photo.
#include "render/DesktopThumbnails.h"

#include <glib.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "render/ThumbnailLoader.h"
#include "tests/support/Files.h"

namespace {

namespace fs = std::filesystem;

// This is the checksum PNG keeps at the end of each chunk, worked out bit by bit from an all-ones
// start and inverted at the end. A reader that checks it would reject the added text chunks if it
// were wrong.
std::uint32_t crc32(std::string_view bytes) {
  std::uint32_t c = 0xffffffffu;
  for (const char ch : bytes) {
    // Without the cast, a byte such as 0xC3 could be sign-extended where char is signed and
    // disturb the upper 24 bits.
    c ^= static_cast<unsigned char>(ch);
    // 0u - (c & 1u) is a mask: a low bit of 1 wraps round to all ones and lets the polynomial
    // through, a low bit of 0 gives zero and leaves the shift alone.
    for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xedb88320u & (0u - (c & 1u)));
  }
  return c ^ 0xffffffffu;
}

// PNG stores its numbers with the highest byte first: 18 becomes 00 00 00 12 in hex. Building the
// string from a list of chars keeps the zero bytes.
std::string bigEndian(std::uint32_t v) {
  return {char(v >> 24), char((v >> 16) & 0xff), char((v >> 8) & 0xff), char(v & 0xff)};
}

// The length counts the data only, while the checksum covers type and data. "Software", a zero
// byte and "a desktop" make 18 bytes of data and a chunk of 30.
std::string chunk(const std::string& type, const std::string& data) {
  return bigEndian(std::uint32_t(data.size())) + type + data + bigEndian(crc32(type + data));
}

// A PNG of one colour, with `texts` (key, value) as tEXt chunks after its header, as the desktop's
// thumbnailers write them.
std::string png(int width, int height, double r, double g, double b,
                const std::vector<std::pair<std::string, std::string>>& texts) {
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
  cairo_t* cr = cairo_create(s);
  cairo_set_source_rgb(cr, r, g, b);
  cairo_paint(cr);
  cairo_destroy(cr);
  std::string bytes;
  cairo_surface_write_to_png_stream(
      s,
      [](void* closure, const unsigned char* data, unsigned int length) {
        static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
        return CAIRO_STATUS_SUCCESS;
      },
      &bytes);
  cairo_surface_destroy(s);
  std::string extra;
  // The zero byte between key and value has to be a one-character string; adding the literal "\0"
  // would append nothing.
  for (const auto& [key, value] : texts) extra += chunk("tEXt", key + std::string(1, '\0') + value);
  const std::size_t afterHeader = 8 + 8 + 13 + 4;  // the signature, then IHDR's length, type, data and CRC
  // IHDR must stay the first chunk, so the texts go right behind it, at byte 33. The later chunks
  // can move unchanged because each carries its own length and checksum.
  bytes.insert(afterHeader, extra);
  return bytes;
}

void write(const fs::path& file, const std::string& bytes) {
  fs::create_directories(file.parent_path());
  // The stream is a temporary, so the file is flushed and closed by the end of this statement and
  // can be read at once.
  std::ofstream(file, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
}

std::string md5(const std::string& text) {
  gchar* sum = g_compute_checksum_for_string(G_CHECKSUM_MD5, text.c_str(), -1);
  std::string out(sum);
  g_free(sum);
  return out;
}

struct Rgb {
  int r, g, b;
};

// The surface is flushed before its memory is read directly. Rows are stepped by the stride, which
// is in bytes and may exceed the width times 4; in a 150 x 150 surface the pixel is in row 75, 300
// bytes along.
Rgb centre(cairo_surface_t* s) {
  cairo_surface_flush(s);
  const int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
  const auto* row = cairo_image_surface_get_data(s) + std::size_t(h / 2) * std::size_t(cairo_image_surface_get_stride(s));
  std::uint32_t px = 0;
  std::memcpy(&px, row + std::size_t(w / 2) * 4, 4);
  return {int((px >> 16) & 0xff), int((px >> 8) & 0xff), int(px & 0xff)};
}

// The cache file's name is the MD5 of this URI, so one character escaped differently would miss
// the thumbnail. Slashes stay, while a space, '#', '%' and each byte of a UTF-8 letter are
// escaped.
TEST(DesktopThumbnails, TheFilesUriIsTheOneTheDesktopNamesItBy) {
  EXPECT_EQ(render::thumbnailUri("/home/anna/Pictures/IMG 1.jpg"), "file:///home/anna/Pictures/IMG%201.jpg");
  EXPECT_EQ(render::thumbnailUri("/p/\xC3\xBC#%.png"), "file:///p/%C3%BC%23%25.png");
}

TEST(DesktopThumbnails, AFreshThumbnailOfThePhotoIsShownAndNoOtherIs) {
  constexpr int kSide = 150;  // a cell at 2x: a "large" thumbnail (256) serves it, a "normal" one (128) does not
  struct Case {
    const char* what;
    const char* folder;
    int width, height;
    enum class Uri { Own, Other, None } uri;
    enum class MTime { Now, Before, None } mtime;
    bool damaged;
    bool fromCache;
  };
  using U = Case::Uri;
  using M = Case::MTime;
  // The shorter side decides whether a thumbnail is large enough for the square cell: 256 x 192
  // serves 150, but 200 x 100 does not, although its width would.
  const Case cases[] = {
      {"fresh, large", "large", 256, 192, U::Own, M::Now, false, true},
      {"fresh, x-large", "x-large", 512, 384, U::Own, M::Now, false, true},
      {"stale: the photo changed since", "large", 256, 192, U::Own, M::Before, false, false},
      {"no modification time", "large", 256, 192, U::Own, M::None, false, false},
      {"another file's", "large", 256, 192, U::Other, M::Now, false, false},
      {"no URI", "large", 256, 192, U::None, M::Now, false, false},
      {"too small for the cell", "normal", 128, 96, U::Own, M::Now, false, false},
      {"large, but smaller than the cell", "large", 200, 100, U::Own, M::Now, false, false},
      {"damaged", "large", 256, 192, U::Own, M::Now, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case gets its own folder, so no thumbnail left by an earlier one can be found.
    testsupport::ScratchFolder dir;
    const fs::path photo = dir / "IMG_1000.png", thumbnails = dir / "cache" / "thumbnails";
    write(photo, png(400, 300, 1, 0, 0, {}));
    struct stat st {};
    ASSERT_EQ(::stat(photo.c_str(), &st), 0);
    const std::string uri = render::thumbnailUri(photo);
    std::vector<std::pair<std::string, std::string>> texts;
    if (c.uri == U::Own) texts.emplace_back("Thumb::URI", uri);
    if (c.uri == U::Other) texts.emplace_back("Thumb::URI", render::thumbnailUri(dir / "IMG_1001.png"));
    if (c.mtime != M::None)
      texts.emplace_back("Thumb::MTime", std::to_string(static_cast<long long>(st.st_mtime) - (c.mtime == M::Before ? 60 : 0)));
    texts.emplace_back("Software", "a desktop");
    std::string thumbnail = png(c.width, c.height, 0, 1, 0, texts);
    // The closing IEND chunk takes 12 of the 30 bytes, so the cut reaches 18 bytes into the pixel
    // chunk. The texts near the front stay whole and match, leaving the damage to be noticed in
    // decoding.
    if (c.damaged) thumbnail.resize(thumbnail.size() - 30);  // cut inside its pixels
    // The name comes from the photo's own URI in every case, even when the text inside names
    // another file, so the thumbnail is found and must be turned down by its contents.
    write(thumbnails / c.folder / (md5(uri) + ".png"), thumbnail);

    const render::Surface made = render::decodeThumbnail(photo, kSide, thumbnails);
    ASSERT_TRUE(made);
    EXPECT_EQ(cairo_image_surface_get_width(made.get()), kSide);
    EXPECT_EQ(cairo_image_surface_get_height(made.get()), kSide);
    const Rgb at = centre(made.get());
    if (c.fromCache) {
      EXPECT_TRUE(at.r < 20 && at.g > 235) << at.r << "," << at.g << "," << at.b;
    } else {
      EXPECT_TRUE(at.r > 235 && at.g < 20) << "decoded from the photo: " << at.r << "," << at.g << "," << at.b;
    }
    // Asked alone, the cache lookup must give an empty surface whenever the photo had to be
    // decoded, which confirms the source independently of the colour.
    EXPECT_EQ(bool(render::desktopThumbnail(photo, kSide, thumbnails)), c.fromCache);
  }
}

TEST(DesktopThumbnails, TheDesktopsCacheIsNeverWritten) {
  testsupport::ScratchFolder dir;
  const fs::path photo = dir / "IMG_1000.png", thumbnails = dir / "cache" / "thumbnails";
  write(photo, png(400, 300, 1, 0, 0, {}));
  // The folder exists but is empty, so the decode has to use the photo, and is_empty has a real
  // folder to look into; on a missing path it would throw.
  fs::create_directories(thumbnails);
  ASSERT_TRUE(render::decodeThumbnail(photo, 150, thumbnails));
  EXPECT_TRUE(fs::is_empty(thumbnails));
}

}  // namespace
