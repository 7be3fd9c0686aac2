// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A run of bytes, such as a photo's JPEG encoding. `origin` names the file the bytes were made from
// (for the headless trace), empty when unknown.
#include <cstdint>
#include <string>
#include <vector>

namespace kit {

struct Data {
  std::vector<std::uint8_t> bytes;
  std::string origin;

  [[nodiscard]] std::size_t length() const { return bytes.size(); }
  bool operator==(const Data&) const = default;
};

}  // namespace kit
