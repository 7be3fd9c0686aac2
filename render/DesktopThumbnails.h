// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The thumbnails the desktop already made (its file manager, its photo viewer), kept as the freedesktop
// thumbnail cache lays them out: $XDG_CACHE_HOME/thumbnails/{normal,large,x-large,xx-large}/MD5(uri).png,
// each PNG naming the file it was made from (Thumb::URI) and that file's modification time (Thumb::MTime).
// The grid takes one instead of decoding the photo when it was made from the file as it is now and is
// large enough for the cell. Only read: the cache is the desktop's, and ours are square cuts, not its
// thumbnails.
#include <filesystem>
#include <optional>
#include <string>

#include "render/RenderCache.h"

namespace render {

// The file's URI as the desktop names it in the cache (file:// and the absolute path, escaped as GLib
// escapes it); empty when the path cannot be made one.
std::string thumbnailUri(const std::filesystem::path& file);

// The desktop's thumbnail of `file` whose shorter side has at least `side` pixels, from the cache at
// `thumbnails` (the "thumbnails" folder of the user's cache), when one there was made from the file as it
// is now; null otherwise (none, another file's, stale, damaged, or too small for the cell).
Surface desktopThumbnail(const std::filesystem::path& file, int side, const std::filesystem::path& thumbnails);

}  // namespace render
