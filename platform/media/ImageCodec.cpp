// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/media/ImageCodec.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <system_error>

#include "platform/media/JpegCodec.h"
#include "platform/media/PngCodec.h"

namespace kit::codec {

namespace {

// A file larger than this is not a photo we can show (and reading it whole would cost its size in memory).
constexpr std::uintmax_t kMaxFileBytes = 256u << 20;

bool startsWith(std::span<const std::uint8_t> bytes, std::span<const std::uint8_t> prefix) {
  return bytes.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), bytes.begin());
}


struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// Opens a photo for reading as it is decoded. Only a regular file: a FIFO or a device would block or never end.
Result<File> openPhoto(const std::filesystem::path& file) {
  std::error_code ec;
  const auto status = std::filesystem::status(file, ec);
  if (ec) return fail(ec.message());
  if (std::filesystem::is_directory(status)) return fail(std::strerror(EISDIR));
  if (!std::filesystem::is_regular_file(status)) return fail("not a regular file");
  const auto size = std::filesystem::file_size(file, ec);
  if (!ec && size > kMaxFileBytes) return fail("the file is too large (" + std::to_string(size) + " bytes)");
  File f(std::fopen(file.c_str(), "rb"));
  if (!f) return fail(std::string("cannot read the file: ") + std::strerror(errno));
  return f;
}

}  // namespace

Result<PixelData> decodeMemory(std::span<const std::uint8_t> bytes, const DecodeSize& size) {
  if (bytes.empty()) return fail("the file is empty");
  if (startsWith(bytes, kPngSignature)) return decodePng(nullptr, bytes, size);
  if (startsWith(bytes, kJpegSignature)) return decodeJpeg(nullptr, bytes, size);
  return fail("not a PNG or JPEG image");
}

Result<PixelData> decodeMemory(std::span<const std::uint8_t> bytes, int maxDimension) {
  return decodeMemory(bytes, DecodeSize{maxDimension, 0, 0});
}

namespace {

Result<PixelData> decodeOpened(const std::filesystem::path& file, const DecodeSize& size) {
  auto opened = openPhoto(file);
  if (!opened) return fail(std::move(opened).error());
  const File f = std::move(*opened);
  std::uint8_t head[8] = {};
  const std::size_t got = std::fread(head, 1, sizeof head, f.get());
  if (got == 0) return fail(std::ferror(f.get()) ? std::string("cannot read the file: ") + std::strerror(errno) : "the file is empty");
  const std::span<const std::uint8_t> start(head, got);
  std::rewind(f.get());
  if (startsWith(start, kPngSignature)) return decodePng(f.get(), {}, size);
  if (startsWith(start, kJpegSignature)) return decodeJpeg(f.get(), {}, size);
  return fail("not a PNG or JPEG image");
}

// The reason alone, as every decoder gives it, with the file it is about.
template <class T>
Result<T> aboutFile(Result<T> result, const std::filesystem::path& file) {
  if (!result) result.error().file = file.string();
  return result;
}

}  // namespace

Result<PixelData> decodeFile(const std::filesystem::path& file, const DecodeSize& size) {
  return aboutFile(decodeOpened(file, size), file);
}

Result<PixelData> decodeFile(const std::filesystem::path& file, int maxDimension) {
  return decodeFile(file, DecodeSize{maxDimension, 0, 0});
}

namespace {

// The format and upright size from an image's first bytes (`head`, up to 33 of them), reading on through
// `read` and `skip` (which continue from the start of the image) for a JPEG's markers.
Result<ImageInfo> probeHead(std::span<const std::uint8_t> head, const ByteReader& read, const ByteSkipper& skip) {
  if (head.empty()) return fail("the file is empty");
  if (startsWith(head, kPngSignature)) return probePng(head);
  if (startsWith(head, kJpegSignature)) return probeJpeg(read, skip);
  return fail("not a PNG or JPEG image");
}

Result<ImageInfo> probeOpened(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    std::error_code ec;
    return fail(std::filesystem::exists(file, ec) ? "cannot read the file" : "no such file");
  }
  std::uint8_t head[33] = {};
  in.read(reinterpret_cast<char*>(head), sizeof head);
  const std::span<const std::uint8_t> got(head, std::size_t(in.gcount()));
  in.clear();
  in.seekg(0);
  return probeHead(
      got, [&](std::uint8_t* out, std::size_t n) { return bool(in.read(reinterpret_cast<char*>(out), std::streamsize(n))); },
      [&](std::size_t n) {
        in.seekg(std::streamoff(n), std::ios::cur);
        return in.good() && in.peek() != std::ifstream::traits_type::eof();
      });
}

}  // namespace

Result<ImageInfo> probeFile(const std::filesystem::path& file) { return aboutFile(probeOpened(file), file); }

Result<ImageInfo> probeMemory(std::span<const std::uint8_t> bytes) {
  std::size_t at = 0;
  return probeHead(
      bytes.first(std::min<std::size_t>(bytes.size(), 33)),
      [&](std::uint8_t* out, std::size_t n) {
        if (n > bytes.size() - at) return false;
        std::memcpy(out, bytes.data() + at, n);
        at += n;
        return true;
      },
      [&](std::size_t n) {
        if (n >= bytes.size() - at) return false;  // as for a file: nothing may be left after a skip
        at += n;
        return true;
      });
}

}  // namespace kit::codec
