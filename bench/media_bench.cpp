// SPDX-License-Identifier: GPL-3.0-or-later
// Figures for the media services: reading 1,000 vCards (the first time including loading the contacts
// module), decoding photos of 12 and 48 megapixels into the album bound, encoding the background photo,
// streaming a 20000x20000 PNG, and probing an album of 200 photos.
#include <png.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/people/AddressBook.h"
#include "platform/media/ImageCodec.h"
#include "platform/media/PhotoAlbum.h"

namespace {

namespace fs = std::filesystem;

// Reads the steady clock, which never runs backwards, so a change of the system time during a run
// cannot distort a figure.
double msSince(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

// The median of `runs` timings of `f`, in milliseconds.
double medianMs(int runs, const std::function<void()>& f) {
  std::vector<double> times;
  for (int i = 0; i < runs; ++i) {
    const auto t0 = std::chrono::steady_clock::now();
    f();
    times.push_back(msSince(t0));
  }
  std::ranges::sort(times);
  // Takes the middle element after sorting: index 4 of 9 runs, 2 of 5. An even count would give
  // the upper of the two middle values. `runs` must be at least 1, since an empty list has no
  // element 0.
  return times[times.size() / 2];
}

// Builds the cards in memory so that making them stays out of the timings. The index at the end of
// the family name keeps the names distinct although the lists repeat: card 9 is "Björn Müller9".
// One card in four is version 2.1, the rest 3.0, so both forms are read.
std::string thousandCards() {
  std::string text;
  const char* given[] = {"Anna", "Björn", "Chloé", "Dmitri", "Emma", "François", "Grace", "Hiro"};
  const char* family[] = {"Smith", "Müller", "O'Brien", "García", "Nguyen", "Østergaard", "Kowalski", "Lee"};
  for (int i = 0; i < 1000; ++i) {
    const std::string g = given[i % 8], f = std::string(family[(i / 8) % 8]) + std::to_string(i);
    if (i % 4 == 0) {
      // The 2.1 form ends its lines with CRLF. Its note has a quoted-printable soft break ("=" at
      // the line's end), which joins two lines, and an encoded line break (=0D=0A) inside the
      // value.
      text += "BEGIN:VCARD\r\nVERSION:2.1\r\nN;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:" + f + ";" + g +
              ";;;\r\nFN:" + g + " " + f + "\r\nTEL;CELL:+1 555 " + std::to_string(1000 + i) +
              "\r\nNOTE;ENCODING=QUOTED-PRINTABLE:A note that goes on=\r\n and on=0D=0Aover lines\r\nEND:VCARD\r\n";
    } else {
      text += "BEGIN:VCARD\nVERSION:3.0\nN:" + f + ";" + g + ";;;\nFN:" + g + " " + f + "\nTEL;TYPE=CELL:+1 555 " +
              std::to_string(1000 + i) + "\nTEL;TYPE=HOME:+1 555 " + std::to_string(5000 + i) +
              "\nEMAIL:someone" + std::to_string(i) + "@example.com\nNOTE:Met at the conference\\, twice\nEND:VCARD\n";
    }
  }
  return text;
}

// Makes an opaque test picture: red grows to the right, green downwards, and blue is a fine
// pattern from x ^ y. In a 640x960 picture, the pixel at (320, 480) gets red 127, green 127 and
// blue 160, that is 0xff7f7fa0.
kit::PixelData photo(int width, int height) {
  kit::PixelData p{width, height, std::vector<std::uint32_t>(std::size_t(width) * std::size_t(height))};
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      p.argb[std::size_t(y) * std::size_t(width) + std::size_t(x)] =
          0xff000000u | (std::uint32_t(x * 255 / width) << 16) | (std::uint32_t(y * 255 / height) << 8) |
          std::uint32_t((x ^ y) & 0xff);
  return p;
}

void write(const fs::path& file, const std::vector<std::uint8_t>& bytes) {
  // The stream is a temporary, closed at the end of this statement, so its buffer is flushed
  // before the file is read back.
  std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

bool writeHugePng(const fs::path& file) {
  FILE* out = std::fopen(file.c_str(), "wb");
  if (!out) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // No error handler was given above, so libpng reports an error by jumping back here, where
  // setjmp then returns non-zero. It has to stand before the calls it covers.
  if (setjmp(png_jmpbuf(png))) {
    std::fclose(out);
    return false;
  }
  png_init_io(png, out);
  png_set_compression_level(png, 1);
  png_set_IHDR(png, info, 20000, 20000, 1, PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  // One row at 1 bit a pixel: 20000 / 8 = 2500 bytes. Only this row is held while writing, never
  // the whole picture.
  std::vector<png_byte> row(2500);
  for (int y = 0; y < 20000; ++y) {
    // The byte's bits are eight neighbouring pixels, so the pattern changes down the picture: row
    // 10000 gets 127, one black pixel followed by seven white.
    std::fill(row.begin(), row.end(), png_byte(y * 255 / 20000));
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  std::fclose(out);
  return true;
}

}  // namespace

int main() {
  std::string pattern = (fs::temp_directory_path() / "pellimore-bench-media-XXXXXX").string();
  // mkdtemp replaces the X's in place, hence the writable string; each run gets a directory of its
  // own.
  if (!::mkdtemp(pattern.data())) return 1;
  const fs::path dir = pattern;

  // Contacts.
  std::ofstream(dir / "contacts.vcf", std::ios::binary) << thousandCards();
  auto t0 = std::chrono::steady_clock::now();
  // Must stay the first read in the program, or the cold figure would no longer include loading
  // the module.
  const auto first = kit::loadAddressBook(dir / "contacts.vcf");
  const double cold = msSince(t0);
  if (!first || first->people.size() != 1000) {
    std::fprintf(stderr, "bench_media: the address book read wrong: %s (%zu people)\n",
                 first ? "" : first.error().message.c_str(), first ? first->people.size() : 0);
    return 1;
  }
  const double warm = medianMs(9, [&] { (void)kit::loadAddressBook(dir / "contacts.vcf"); });
  std::printf("contacts: 1000 cards, first read (module load included) %.1f ms, then %.1f ms (median of 9)\n", cold, warm);

  // Photos.
  write(dir / "12mp.jpg", kit::codec::encodeJPEG(photo(4000, 3000), 0.9));
  write(dir / "48mp.jpg", kit::codec::encodeJPEG(photo(8000, 6000), 0.9));
  for (const char* name : {"12mp.jpg", "48mp.jpg"}) {
    kit::PixelData decoded;
    const double ms = medianMs(5, [&] { decoded = *kit::codec::decodeFile(dir / name, kit::kMaxPhotoDimension); });
    std::printf("decode %s (%ju bytes) into %dx%d: %.1f ms (median of 5)\n", name, std::uintmax_t(fs::file_size(dir / name)),
                decoded.width, decoded.height, ms);
  }
  const kit::PixelData background = photo(640, 960);
  std::size_t size = 0;
  const double encodeMs = medianMs(9, [&] { size = kit::codec::encodeJPEG(background, 0.9).size(); });
  std::printf("encode 640x960 at quality 0.9: %.1f ms, %zu bytes\n", encodeMs, size);

  if (writeHugePng(dir / "huge.png")) {
    t0 = std::chrono::steady_clock::now();
    const auto huge = kit::codec::decodeFile(dir / "huge.png", kit::kMaxPhotoDimension);
    std::printf("decode a 20000x20000 PNG (1-bit grey, %ju bytes) row by row into %dx%d: %.0f ms\n",
                std::uintmax_t(fs::file_size(dir / "huge.png")), huge ? huge->width : 0, huge ? huge->height : 0,
                msSince(t0));
  }

  // An album of 200 photos, each with an EXIF-sized segment before its frame.
  fs::create_directory(dir / "album");
  auto small = kit::codec::encodeJPEG(photo(64, 48), 0.9);
  std::vector<std::uint8_t> exif = {0xFF, 0xE1, 0xFF, 0xF0};
  // The length field 0xFFF0 counts its own two bytes but not the two of the marker, so the whole
  // segment is 0xFFF2 bytes. It goes in after the picture's first two bytes, the start-of-image
  // marker.
  exif.resize(0xFFF2, 0);
  small.insert(small.begin() + 2, exif.begin(), exif.end());
  for (int i = 0; i < 200; ++i) write(dir / "album" / ("IMG_" + std::to_string(1000 + i) + ".jpg"), small);
  int readable = 0;
  const double probeMs = medianMs(5, [&] {
    // Reset on each of the five runs; otherwise the count would add up to as much as 1000.
    readable = 0;
    for (const auto& f : kit::listAlbumPhotos(dir / "album")) readable += kit::codec::probeFile(f) ? 1 : 0;
  });
  std::printf("list and probe an album of 200 photos: %.1f ms (%d readable)\n", probeMs, readable);

  std::error_code ec;
  // With an error code passed, a failed removal does not throw, and the figures already printed
  // still end in success.
  fs::remove_all(dir, ec);
  return 0;
}
