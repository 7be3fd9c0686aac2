// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Helpers of the store tests: a scratch folder per test, and whole-file reads and writes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/support/Files.h"

namespace storetest {

namespace fs = std::filesystem;

using testsupport::ScratchFolder;
using testsupport::readBytes;
using testsupport::writeBytes;

// Bytes that look like nothing in particular, the same every run.
inline std::vector<std::uint8_t> noise(std::size_t size, std::uint32_t seed = 12345) {
  std::vector<std::uint8_t> bytes(size);
  for (auto& b : bytes) {
    seed = seed * 1664525u + 1013904223u;
    b = static_cast<std::uint8_t>(seed >> 24);
  }
  return bytes;
}

// The files in `folder` whose names begin with `prefix`.
inline std::vector<fs::path> filesStartingWith(const fs::path& folder, const std::string& prefix) {
  std::vector<fs::path> found;
  for (const auto& entry : fs::directory_iterator(folder))
    if (entry.path().filename().string().rfind(prefix, 0) == 0) found.push_back(entry.path());
  return found;
}

}  // namespace storetest
