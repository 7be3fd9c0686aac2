// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Whether the tests run under an emulator: the arm64 build's suite runs under qemu-user, and make
// test-arm64 says so in PELLIMORE_EMULATOR. What cannot mean anything there skips with the reason; it runs
// in full everywhere else.
#include <cstdlib>

namespace testsupport {

// The emulator's name, or nullptr when the tests run natively.
inline const char* emulator() {
  const char* name = std::getenv("PELLIMORE_EMULATOR");
  return name && *name ? name : nullptr;
}

}  // namespace testsupport
