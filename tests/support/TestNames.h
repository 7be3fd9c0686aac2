// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A readable text turned into a name a parameterised test may carry: "a huge double for %d" → "a_huge_double_for_d".
#include <cctype>
#include <string>
#include <string_view>

namespace testsupport {

inline std::string testName(std::string_view what) {
  std::string name;
  for (char c : what)
    if (std::isalnum(static_cast<unsigned char>(c))) name += c;
    else if (!name.empty() && name.back() != '_') name += '_';
  while (!name.empty() && name.back() == '_') name.pop_back();
  return name;
}

}  // namespace testsupport
