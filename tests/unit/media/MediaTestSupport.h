// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Helpers of the media tests: a scratch folder, a platform over it, a log recorder, and PNG/JPEG writers
// that stream rows so that huge test images cost little.
#include <gtest/gtest.h>
#include <png.h>
#include <sys/resource.h>
#include <turbojpeg.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/core/Clock.h"
#include "tests/support/Environment.h"
#include "tests/support/Files.h"
#include "platform/media/Image.h"
#include "platform/core/Observer.h"
#include "platform/toolkit/Platform.h"
#include "platform/toolkit/URLOpener.h"

namespace mediatest {

namespace fs = std::filesystem;

inline const fs::path kContactsFixtures = fs::path(PELLIMORE_SOURCE_DIR) / "tests" / "fixtures" / "contacts";
inline const fs::path kPhotoFixtures = fs::path(PELLIMORE_SOURCE_DIR) / "tests" / "fixtures" / "photos";

using testsupport::ScratchFolder;
using testsupport::readBytes;
using testsupport::writeBytes;
using testsupport::writeText;
using testsupport::ScopedEnv;

class LogRecorder final : public kit::Observer {
 public:
  void logged(const std::string& text) override { lines.push_back(text); }
  void modalDismissed(const std::string& picker) override { dismissed.push_back(picker); }
  void needsDisplay() override { ++redraws; }
  std::vector<std::string> lines;
  int redraws = 0;
  std::vector<std::string> dismissed;
};

// A platform for one test, its folders chosen by the test.
class TestPlatform {
 public:
  explicit TestPlatform(kit::PlatformConfig config)
      : m_platform(std::move(config), m_clock, log, m_audio, m_urls) {
    kit::Image::clearCache();
  }
  ~TestPlatform() { kit::Image::clearCache(); }
  kit::Platform& operator*() { return m_platform; }
  kit::Platform* operator->() { return &m_platform; }

  LogRecorder log;

 private:
  kit::VirtualClock m_clock;
  kit::SilentAudioOutput m_audio;
  kit::RecordingURLOpener m_urls;
  kit::Platform m_platform;
};

// A host that drains the main queue when woken, as the window does.
class DrainingHost {
 public:
  explicit DrainingHost(kit::Platform& platform) : m_platform(platform) {
    platform.mainQueue().setWake([this] {
      std::lock_guard lock(m_mutex);
      ++m_wakes;
      m_woken.notify_all();
    });
  }
  ~DrainingHost() { m_platform.mainQueue().setWake({}); }
  // Drains what comes until `done` holds (or a long while passed, for the test to fail on `done`).
  bool drainUntil(const std::function<bool()>& done) {
    for (int turns = 0; turns < 200 && !done(); ++turns) {
      std::unique_lock lock(m_mutex);
      m_woken.wait_for(lock, std::chrono::milliseconds(100), [&] { return m_wakes > 0; });
      m_wakes = 0;
      lock.unlock();
      m_platform.mainQueue().drain();
    }
    return done();
  }

 private:
  kit::Platform& m_platform;
  std::mutex m_mutex;
  std::condition_variable m_woken;
  int m_wakes = 0;
};

// ---- PNG ----------------------------------------------------------------------------------------------

struct PngLayout {
  int width = 0;
  int height = 0;
  int bitDepth = 8;
  int colorType = PNG_COLOR_TYPE_RGBA;
  bool interlaced = false;
  std::vector<png_color> palette;      // for PNG_COLOR_TYPE_PALETTE
  std::vector<png_byte> transparency;  // tRNS for a palette
};

// Writes a PNG whose row `y` is filled by `row(y, bytes)`; rows are written one at a time.
inline void writePng(const fs::path& file, const PngLayout& layout, const std::function<void(int, png_bytep)>& row) {
  std::unique_ptr<FILE, int (*)(FILE*)> out(std::fopen(file.c_str(), "wb"), std::fclose);
  ASSERT_TRUE(out);
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  ASSERT_FALSE(setjmp(png_jmpbuf(png)));
  png_init_io(png, out.get());
  png_set_compression_level(png, 1);
  png_set_IHDR(png, info, png_uint_32(layout.width), png_uint_32(layout.height), layout.bitDepth, layout.colorType,
               layout.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  if (!layout.palette.empty()) png_set_PLTE(png, info, layout.palette.data(), int(layout.palette.size()));
  if (!layout.transparency.empty())
    png_set_tRNS(png, info, layout.transparency.data(), int(layout.transparency.size()), nullptr);
  png_write_info(png, info);
  std::vector<png_byte> bytes(png_get_rowbytes(png, info));
  const int passes = png_set_interlace_handling(png);
  for (int pass = 0; pass < passes; ++pass)
    for (int y = 0; y < layout.height; ++y) {
      row(y, bytes.data());
      png_write_row(png, bytes.data());
    }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
}

// An 8-bit RGBA PNG from straight (not premultiplied) RGBA pixels, 0xRRGGBBAA each.
inline void writeRgbaPng(const fs::path& file, int width, int height, const std::vector<std::uint32_t>& rgba,
                         bool interlaced = false) {
  writePng(file, {width, height, 8, PNG_COLOR_TYPE_RGBA, interlaced, {}, {}}, [&](int y, png_bytep row) {
    for (int x = 0; x < width; ++x) {
      const std::uint32_t p = rgba[std::size_t(y) * std::size_t(width) + std::size_t(x)];
      row[x * 4 + 0] = png_byte(p >> 24);
      row[x * 4 + 1] = png_byte(p >> 16);
      row[x * 4 + 2] = png_byte(p >> 8);
      row[x * 4 + 3] = png_byte(p);
    }
  });
}

inline void writeSolidPng(const fs::path& file, int width, int height, std::uint32_t rgba) {
  writeRgbaPng(file, width, height, std::vector<std::uint32_t>(std::size_t(width) * std::size_t(height), rgba));
}

// Only the signature, the header chunk and an empty image-data chunk: enough for a decoder to judge the size.
inline std::vector<std::uint8_t> pngHeaderOnly(std::uint32_t width, std::uint32_t height, bool interlaced) {
  auto crc = [](const std::uint8_t* p, std::size_t n) {
    std::uint32_t c = 0xffffffffu;
    for (std::size_t i = 0; i < n; ++i) {
      c ^= p[i];
      for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xedb88320u & (0u - (c & 1u)));
    }
    return c ^ 0xffffffffu;
  };
  std::vector<std::uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  auto put32 = [](std::vector<std::uint8_t>& v, std::uint32_t x) {
    for (int shift : {24, 16, 8, 0}) v.push_back(std::uint8_t(x >> shift));
  };
  auto chunk = [&](const char* type, std::vector<std::uint8_t> data) {
    put32(out, std::uint32_t(data.size()));
    std::vector<std::uint8_t> typed(type, type + 4);
    typed.insert(typed.end(), data.begin(), data.end());
    out.insert(out.end(), typed.begin(), typed.end());
    put32(out, crc(typed.data(), typed.size()));
  };
  std::vector<std::uint8_t> ihdr;
  put32(ihdr, width);
  put32(ihdr, height);
  ihdr.insert(ihdr.end(), {1, PNG_COLOR_TYPE_GRAY, 0, 0, std::uint8_t(interlaced ? 1 : 0)});
  chunk("IHDR", ihdr);
  chunk("IDAT", {});
  chunk("IEND", {});
  return out;
}

// ---- JPEG ---------------------------------------------------------------------------------------------

// Opaque premultiplied pixels: a smooth diagonal gradient.
inline kit::PixelData gradient(int width, int height) {
  kit::PixelData p{width, height, std::vector<std::uint32_t>(std::size_t(width) * std::size_t(height))};
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const std::uint32_t r = std::uint32_t(x * 255 / std::max(1, width - 1));
      const std::uint32_t g = std::uint32_t(y * 255 / std::max(1, height - 1));
      const std::uint32_t b = 128;
      p.argb[std::size_t(y) * std::size_t(width) + std::size_t(x)] = 0xff000000u | (r << 16) | (g << 8) | b;
    }
  return p;
}

// A baseline greyscale JPEG of any size whose every block is flat mid-grey, written by hand: with one-code
// Huffman tables each 8x8 block is two zero bits, so 20000x20000 pixels take about 1.5 MB.
inline std::vector<std::uint8_t> flatGreyJpeg(int width, int height, bool progressive = false) {
  std::vector<std::uint8_t> j = {0xFF, 0xD8};
  auto segment = [&](std::uint8_t marker, const std::vector<std::uint8_t>& body) {
    j.push_back(0xFF);
    j.push_back(marker);
    const std::size_t length = body.size() + 2;
    j.push_back(std::uint8_t(length >> 8));
    j.push_back(std::uint8_t(length));
    j.insert(j.end(), body.begin(), body.end());
  };
  std::vector<std::uint8_t> dqt = {0x00};
  dqt.insert(dqt.end(), 64, 1);
  segment(0xDB, dqt);
  segment(progressive ? 0xC2 : 0xC0, {8, std::uint8_t(height >> 8), std::uint8_t(height), std::uint8_t(width >> 8),
                                      std::uint8_t(width), 1, 1, 0x11, 0});
  auto oneCodeTable = [](std::uint8_t tableClass) {
    std::vector<std::uint8_t> t = {std::uint8_t(tableClass << 4), 1};  // one code of length 1 ...
    t.insert(t.end(), 15, 0);
    t.push_back(0);  // ... for symbol 0: DC difference 0, or end of block
    return t;
  };
  segment(0xC4, oneCodeTable(0));
  segment(0xC4, oneCodeTable(1));
  segment(0xDA, {1, 1, 0x00, 0, 63, 0});
  const std::uint64_t blocks = std::uint64_t((width + 7) / 8) * std::uint64_t((height + 7) / 8);
  j.insert(j.end(), std::size_t((blocks * 2 + 7) / 8), 0x00);
  j.push_back(0xFF);
  j.push_back(0xD9);
  return j;
}

// A progressive greyscale JPEG of one flat mid-grey 8x8 block, written by hand in 64 * (bits + 1) scans:
// each coefficient first at `bits` bits of reduced precision (0 to 10), then refined a bit at a time. A
// valid progression, so the decoder warns of nothing; each scan's data is a single bit (a zero difference,
// an end of band, a zero correction).
inline std::vector<std::uint8_t> manyScansGreyJpeg(int bits) {
  std::vector<std::uint8_t> j = {0xFF, 0xD8};
  auto segment = [&](std::uint8_t marker, const std::vector<std::uint8_t>& body) {
    j.insert(j.end(), {0xFF, marker, std::uint8_t((body.size() + 2) >> 8), std::uint8_t(body.size() + 2)});
    j.insert(j.end(), body.begin(), body.end());
  };
  std::vector<std::uint8_t> dqt = {0x00};
  dqt.insert(dqt.end(), 64, 1);
  segment(0xDB, dqt);
  segment(0xC2, {8, 0, 8, 0, 8, 1, 1, 0x11, 0});
  for (std::uint8_t tableClass : {0, 1}) {
    std::vector<std::uint8_t> table = {std::uint8_t(tableClass << 4), 1};  // one code of length 1 for symbol 0
    table.insert(table.end(), 16, 0);
    segment(0xC4, table);
  }
  auto scan = [&](int from, int to, int high, int low) {
    segment(0xDA, {1, 1, 0x00, std::uint8_t(from), std::uint8_t(to), std::uint8_t(high << 4 | low)});
    j.push_back(0x00);
  };
  for (int k = 0; k < 64; ++k) scan(k, k, 0, bits);
  for (int low = bits - 1; low >= 0; --low)
    for (int k = 0; k < 64; ++k) scan(k, k, low + 1, low);
  j.insert(j.end(), {0xFF, 0xD9});
  return j;
}

// The highest resident set this process has had, in bytes.
inline std::uint64_t peakResidentBytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return std::uint64_t(usage.ru_maxrss) * 1024;
}

inline int channel(std::uint32_t argb, int shift) { return int((argb >> shift) & 0xff); }

}  // namespace mediatest
