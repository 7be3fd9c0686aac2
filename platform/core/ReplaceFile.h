// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Writes a file the user named (a snapshot) without touching anything else of theirs: the new bytes
// go to a temporary file created beside the target with O_CREAT|O_EXCL (mkstemp), which never
// follows a link, and are renamed over the target only when it is missing or a regular file. A link,
// a FIFO, a device or a folder at the target is refused and left as it was.
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

#include "platform/core/Result.h"

namespace kit {

// `write` fills the open temporary file and says whether it succeeded (with a reason where it has one).
// An Error naming the target, its message the reason alone, when the target is refused or any step
// fails; the temporary file is removed then.
Result<void> replaceFile(const std::filesystem::path& target, const std::function<Result<void>(std::FILE*)>& write);

}  // namespace kit
