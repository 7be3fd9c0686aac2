// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the settings store holds, read straight from its SQLite file, and the test photos.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace reliability {

struct StoreState {
  long long counter = 0;  // "Mossvarentil", 0 when absent
  long long flag = 0;     // "Mossvarentil2", 0 when absent
  std::optional<std::vector<std::uint8_t>> image;
};

// Reads the store without writing to it; throws std::runtime_error naming what is wrong (it does not
// open, it fails its integrity check, a value has the wrong type).
StoreState readStore(const std::filesystem::path& file);

// Removes the counter and the flag, as if a new user started: the next launches write them again.
void forgetUser(const std::filesystem::path& file);

// Writes `count` small JPEG photos of different colours into `folder`; their file names.
std::vector<std::string> makePhotos(const std::filesystem::path& folder, int count);

}  // namespace reliability
