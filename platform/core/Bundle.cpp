// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/core/Bundle.h"

#include <system_error>

#include "platform/core/Services.h"

namespace kit {
namespace {

std::filesystem::path executableDirectory() {
  std::error_code ec;
  auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return std::filesystem::current_path(ec);
  return exe.parent_path();
}

}  // namespace

Bundle& Bundle::mainBundle() { return Services::current().bundle(); }

std::filesystem::path Bundle::defaultResourceDirectory() {
  // bin/pellimore finds ../share/pellimore, in the build tree and when installed alike.
  return (executableDirectory() / ".." / "share" / "pellimore").lexically_normal();
}

#ifndef PELLIMORE_INSTALL_LIBDIR
#define PELLIMORE_INSTALL_LIBDIR "lib"
#endif

std::filesystem::path Bundle::moduleDirectory() {
  auto dir = executableDirectory();
  std::error_code ec;
  // The build tree's lib/pellimore, then the library folder the install was configured with
  // (lib/aarch64-linux-gnu/pellimore in a Debian package for a phone).
  for (const char* rel : {"lib", PELLIMORE_INSTALL_LIBDIR, "lib64", "lib/x86_64-linux-gnu"}) {
    auto candidate = (dir / ".." / rel / "pellimore").lexically_normal();
    if (std::filesystem::is_directory(candidate, ec)) return candidate;
  }
  return (dir / "../lib/pellimore").lexically_normal();
}

}  // namespace kit
