// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Reading a kit::Result in an assertion: its reason, or nothing when it holds a value.
#include <string>

namespace testsupport {

template <class R>
std::string reasonOf(const R& result) {
  return result ? std::string() : result.error().message;
}

}  // namespace testsupport
