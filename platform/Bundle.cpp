/*
 * Works out the program's folders from where its executable lies, so that an installed tree can be
 * moved as a whole.
 */
#include "Bundle.h"

#include <system_error>

#include "Platform.h"

namespace kit {
namespace {

std::filesystem::path executableDirectory() {
  std::error_code ec;
  auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  // Without a readable link, the working directory stands in.
  if (ec) return std::filesystem::current_path(ec);
  return exe.parent_path();
}

}  // namespace

Bundle& Bundle::mainBundle() { return Platform::current().bundle(); }

std::filesystem::path Bundle::defaultResourceDirectory() {
  // bin/pellimore finds ../share/pellimore, in the build tree and when installed alike.
  return (executableDirectory() / ".." / "share" / "pellimore").lexically_normal();
}

std::filesystem::path Bundle::moduleDirectory() {
  auto dir = executableDirectory();
  std::error_code ec;
  for (const char* rel : {"../lib/pellimore", "../lib64/pellimore", "../lib/x86_64-linux-gnu/pellimore"}) {
    auto candidate = (dir / rel).lexically_normal();
    if (std::filesystem::is_directory(candidate, ec)) return candidate;
  }
  // None of the folders exists: the first choice is still returned, so that a failed load can name
  // a path.
  return (dir / "../lib/pellimore").lexically_normal();
}

}  // namespace kit
