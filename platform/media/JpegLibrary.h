// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The JPEG module (pellimore_jpeg, the only code that links libturbojpeg, libjpeg and libexif) as the JPEG
// codec reaches it: opened with dlopen the first time a JPEG is probed, decoded or encoded, so that the
// libraries stay off the start-up path. Any thread may use it.
#include <filesystem>

#include "platform/core/Result.h"

struct PellimoreJpegApi;

namespace kit::codec {

// The module in `file`, opened once a process and kept; an Error naming the file when it is missing or
// not one of ours. A module that could not be opened is not tried again: the same Error comes back.
Result<const PellimoreJpegApi*> openJpegModule(const std::filesystem::path& file);
// The module of this installation (jpegModulePath()), opened on first use; when it cannot be, every
// JPEG fails with its Error, and the log hears it once.
Result<const PellimoreJpegApi*> jpegModule();
// pellimore_jpeg in Bundle::moduleDirectory().
std::filesystem::path jpegModulePath();

}  // namespace kit::codec
