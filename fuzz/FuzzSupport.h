// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the fuzz targets share: a scratch file that each input is written to (the readers under test take
// paths), a platform for the code that asks for one, and a way to report a broken promise.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>

#include "platform/core/Clock.h"
#include "platform/toolkit/Platform.h"

namespace fuzzing {

// A promise of the code under test that an input broke: reported like a crash, so that libFuzzer keeps the input.
[[noreturn]] inline void broken(std::string_view what) {
  std::fprintf(stderr, "broken promise: %.*s\n", static_cast<int>(what.size()), what.data());
  std::abort();
}

inline void expect(bool ok, std::string_view what) {
  if (!ok) broken(what);
}

// One folder per process under the temporary folder, removed at exit.
inline const std::filesystem::path& scratchFolder() {
  static const std::filesystem::path folder = [] {
    auto dir = std::filesystem::temp_directory_path() / ("pellimore-fuzz-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::atexit([] {
      std::error_code ec;
      std::filesystem::remove_all(scratchFolder(), ec);
    });
    return dir;
  }();
  return folder;
}

// Writes the input to `name` in the scratch folder and returns its path.
inline std::filesystem::path writeScratch(const std::string& name, const std::uint8_t* data, std::size_t size) {
  auto file = scratchFolder() / name;
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  out.close();
  if (!out) broken("cannot write the scratch file " + file.string());
  return file;
}

// A platform on a virtual clock with an empty resource folder (no pictures) and a store in the scratch folder.
class ScratchPlatform {
 public:
  ScratchPlatform() {
    kit::PlatformConfig config;
    config.resources = scratchFolder() / "resources";
    config.defaults = scratchFolder() / "defaults.sqlite3";
    config.contacts = scratchFolder() / "contacts.vcf";
    config.photos = scratchFolder() / "photos";
    std::filesystem::create_directories(config.resources);
    m_platform = std::make_unique<kit::Platform>(config, m_clock, m_observer, m_audio, m_urls);
  }

 private:
  kit::VirtualClock m_clock;
  kit::Observer m_observer;
  kit::SilentAudioOutput m_audio;
  kit::RecordingURLOpener m_urls;
  std::unique_ptr<kit::Platform> m_platform;
};

// Valid UTF-8, no overlong forms or surrogates: what Pango draws without complaint.
inline bool isValidUtf8(std::string_view s) {
  for (std::size_t i = 0; i < s.size();) {
    const auto c = static_cast<unsigned char>(s[i]);
    std::size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
    if (n == 0 || i + n > s.size()) return false;
    std::uint32_t cp = n == 1 ? c : n == 2 ? (c & 0x1F) : n == 3 ? (c & 0x0F) : (c & 0x07);
    for (std::size_t k = 1; k < n; ++k) {
      const auto d = static_cast<unsigned char>(s[i + k]);
      if ((d & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (d & 0x3F);
    }
    if ((n == 2 && cp < 0x80) || (n == 3 && cp < 0x800) || (n == 4 && (cp < 0x10000 || cp > 0x10FFFF)) ||
        (cp >= 0xD800 && cp <= 0xDFFF))
      return false;
    i += n;
  }
  return true;
}

}  // namespace fuzzing
