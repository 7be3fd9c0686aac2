// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Reading a file that comes from outside (the interface file, a script): whole, but never without end.
// A FIFO or a device could block for ever or never end (/dev/zero), and a huge file would take all
// memory, so each kind of file has a size bound and the reason for a refusal is a plain sentence.
#include <cstdint>
#include <filesystem>
#include <string>

#include "platform/core/Result.h"

namespace kit {

enum class FileKinds {
  RegularOnly,     // anything else is refused before it is opened for reading
  AnyButFolders,   // a pipe is fine too (a script given as `<(...)` or /dev/stdin)
};

// The bytes of `file`, at most `limit` of them; else an Error naming the file, its message the reason
// alone ("is not a regular file", "is larger than 16 MB", the system's reason).
Result<std::string> readOutsideFile(const std::filesystem::path& file, std::uintmax_t limit, FileKinds kinds);

// Whether `file` is a regular file, looked at without opening it (so a FIFO does not block).
bool isRegularFile(const std::filesystem::path& file);

// "16 MB", "300 KB": a bound in words.
std::string describeBytes(std::uintmax_t bytes);

}  // namespace kit
