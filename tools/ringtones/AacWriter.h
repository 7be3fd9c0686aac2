// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Writes a loop as AAC in an MPEG-4 ringtone file (FFmpeg's "ipod" muxer), the same bytes on every run.
#include <filesystem>
#include <string_view>

#include "tools/ringtones/Loop.h"

namespace ringtones {

// Throws std::runtime_error naming the file when it cannot be written.
void writeM4r(const std::filesystem::path& path, const Loop& loop, double gain, std::string_view title);

}  // namespace ringtones
