// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A web address or a file path.
#include <string>

namespace kit {

struct URL {
  std::string string;   // the address as given, or the file path for a file URL
  bool isFile = false;

  static URL URLWithString(std::string s) { return URL{std::move(s), false}; }
  static URL fileURLWithPath(std::string path) { return URL{std::move(path), true}; }
  [[nodiscard]] const std::string& path() const { return string; }
};

}  // namespace kit
