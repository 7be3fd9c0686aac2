// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What is known of an album's photos, kept between launches in the cache folder (an SQLite file,
// album-index.sqlite3): each file's name, size, modification time and upright dimensions, and whether its
// header could be read. It is only a cache: one that cannot be opened or is damaged is made again, and
// the album's folder is what counts.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/core/Result.h"
#include "platform/store/Sqlite.h"

namespace kit {

struct IndexedPhoto {
  std::string name;           // the file's name in the album's folder
  std::int64_t size = 0;      // bytes
  std::int64_t modified = 0;  // nanoseconds since the epoch
  std::uint32_t width = 0, height = 0;  // upright; 0 when the header could not be read
  [[nodiscard]] bool readable() const { return width > 0 && height > 0; }
  bool operator==(const IndexedPhoto&) const = default;
};

class PhotoIndex {
 public:
  // The index of the album `folder` in `cacheFolder` (made when missing).
  static Result<PhotoIndex> open(const std::filesystem::path& cacheFolder, const std::filesystem::path& folder);

  // Every photo of the album as last indexed, newest first (then by name).
  [[nodiscard]] Result<std::vector<IndexedPhoto>> photos() const;
  // Puts `changed` in (replacing what it had of the same names) and takes `gone` out, in one transaction.
  Result<void> update(const std::vector<IndexedPhoto>& changed, const std::vector<std::string>& gone);

 private:
  PhotoIndex(SqliteHandle db, std::string album) : m_db(std::move(db)), m_album(std::move(album)) {}
  SqliteHandle m_db;
  std::string m_album;
};

}  // namespace kit
