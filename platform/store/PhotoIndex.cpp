// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/store/PhotoIndex.h"

#include <system_error>

namespace kit {

namespace {

// Keeps facts about photo files as rows of one SQLite file that albums share, told apart by the
// album's path. open readies the file and fixes that path; photos and update then bind it as ?1,
// so an object touches its own album's rows alone. update writes in a single transaction, and
// photos reads back in the order the index newest holds.
constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS photos (album TEXT NOT NULL, name TEXT NOT NULL, size INTEGER NOT NULL, "
    "modified INTEGER NOT NULL, width INTEGER NOT NULL, height INTEGER NOT NULL, PRIMARY KEY (album, name));"
    "CREATE INDEX IF NOT EXISTS newest ON photos (album, modified DESC, name);";

// Call it before anything else runs on `db`: the reason comes from the connection, which keeps
// only its latest error.
Unexpected refused(sqlite3* db, int rc, const std::string& what) {
  return fail("the album's index cannot be " + what + ": " + sqliteError(db, rc));
}

}  // namespace

Result<PhotoIndex> PhotoIndex::open(const std::filesystem::path& cacheFolder, const std::filesystem::path& folder) {
  std::error_code ec;
  std::filesystem::create_directories(cacheFolder, ec);
  if (ec) return fail("cannot make the cache folder " + cacheFolder.string() + ": " + ec.message());
  const std::filesystem::path file = cacheFolder / "album-index.sqlite3";
  auto db = openDatabase(fileUri(file), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI);
  if (!db) return fail(db.error());
  // A cache: losing the last writes to a power cut costs a look at those files again, nothing more.
  execute(db->get(), "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;");
  // SQLite reads a file only when a statement needs it, so one that is no database can get through
  // openDatabase and fail here.
  if (const int rc = execute(db->get(), kSchema); rc != SQLITE_OK) {
    // Damaged or of another making: it is made again.
    db->reset();
    // The old log goes with its database: left behind, it could be replayed into the new one. A
    // missing file sets no error.
    std::filesystem::remove(file, ec);
    std::filesystem::remove(file.string() + "-wal", ec);
    std::filesystem::remove(file.string() + "-shm", ec);
    db = openDatabase(fileUri(file), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI);
    if (!db) return fail(db.error());
    execute(db->get(), "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;");
    if (const int again = execute(db->get(), kSchema); again != SQLITE_OK) return refused(db->get(), again, "made");
  }
  // The path is the album's key in its rows, so it is made absolute and folded as text: "../b"
  // opened from /home/a gives "/home/b". Links are not followed.
  return PhotoIndex(std::move(*db), std::filesystem::absolute(folder, ec).lexically_normal().string());
}

Result<std::vector<IndexedPhoto>> PhotoIndex::photos() const {
  int rc = SQLITE_OK;
  Statement select = prepare(m_db.get(),
                             "SELECT name, size, modified, width, height FROM photos WHERE album = ?1 "
                             "ORDER BY modified DESC, name",
                             rc);
  if (!select) return refused(m_db.get(), rc, "read");
  sqlite3_bind_text(select.get(), 1, m_album.data(), static_cast<int>(m_album.size()), SQLITE_STATIC);
  std::vector<IndexedPhoto> photos;
  while ((rc = sqlite3_step(select.get())) == SQLITE_ROW) {
    IndexedPhoto p;
    const auto* name = reinterpret_cast<const char*>(sqlite3_column_text(select.get(), 0));
    p.name.assign(name ? name : "", static_cast<std::size_t>(sqlite3_column_bytes(select.get(), 0)));
    p.size = sqlite3_column_int64(select.get(), 1);
    p.modified = sqlite3_column_int64(select.get(), 2);
    p.width = static_cast<std::uint32_t>(sqlite3_column_int64(select.get(), 3));
    p.height = static_cast<std::uint32_t>(sqlite3_column_int64(select.get(), 4));
    photos.push_back(std::move(p));
  }
  // An error part-way drops the rows read so far, so a short list is not taken for the whole
  // album.
  if (rc != SQLITE_DONE) return refused(m_db.get(), rc, "read");
  return photos;
}

Result<void> PhotoIndex::update(const std::vector<IndexedPhoto>& changed, const std::vector<std::string>& gone) {
  if (changed.empty() && gone.empty()) return {};
  sqlite3* db = m_db.get();
  // Takes the write lock at once, so another process's lock is waited for here, before a row is
  // changed.
  int rc = execute(db, "BEGIN IMMEDIATE");
  if (rc != SQLITE_OK) return refused(db, rc, "written");
  Statement upsert = prepare(db, "INSERT OR REPLACE INTO photos VALUES (?1, ?2, ?3, ?4, ?5, ?6)", rc);
  Statement remove = upsert ? prepare(db, "DELETE FROM photos WHERE album = ?1 AND name = ?2", rc) : nullptr;
  for (std::size_t i = 0; upsert && remove && rc == SQLITE_OK && i < changed.size(); ++i) {
    const IndexedPhoto& p = changed[i];
    sqlite3_reset(upsert.get());
    sqlite3_bind_text(upsert.get(), 1, m_album.data(), static_cast<int>(m_album.size()), SQLITE_STATIC);
    sqlite3_bind_text(upsert.get(), 2, p.name.data(), static_cast<int>(p.name.size()), SQLITE_STATIC);
    sqlite3_bind_int64(upsert.get(), 3, p.size);
    sqlite3_bind_int64(upsert.get(), 4, p.modified);
    sqlite3_bind_int64(upsert.get(), 5, p.width);
    sqlite3_bind_int64(upsert.get(), 6, p.height);
    rc = sqlite3_step(upsert.get()) == SQLITE_DONE ? SQLITE_OK : sqlite3_errcode(db);
  }
  // Runs after the inserts, so a name in both lists ends up gone; a name with no row still counts
  // as done.
  for (std::size_t i = 0; upsert && remove && rc == SQLITE_OK && i < gone.size(); ++i) {
    sqlite3_reset(remove.get());
    sqlite3_bind_text(remove.get(), 1, m_album.data(), static_cast<int>(m_album.size()), SQLITE_STATIC);
    sqlite3_bind_text(remove.get(), 2, gone[i].data(), static_cast<int>(gone[i].size()), SQLITE_STATIC);
    rc = sqlite3_step(remove.get()) == SQLITE_DONE ? SQLITE_OK : sqlite3_errcode(db);
  }
  upsert.reset();
  remove.reset();
  if (rc == SQLITE_OK) rc = execute(db, "COMMIT");
  if (rc != SQLITE_OK) {
    // The words are taken first, as ROLLBACK would replace the connection's error. A failed COMMIT
    // can leave the transaction open, and the next BEGIN would then be refused.
    const auto why = refused(db, rc, "written");
    execute(db, "ROLLBACK");
    return why;
  }
  return {};
}

}  // namespace kit
