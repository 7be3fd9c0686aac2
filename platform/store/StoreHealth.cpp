// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/store/StoreHealth.h"

#include <fcntl.h>
#include <stdio.h>  // renameat2
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <system_error>
#include <vector>

#include "platform/core/Log.h"
#include "platform/core/Translation.h"
#include "platform/store/UserDefaults.h"

namespace kit {

namespace fs = std::filesystem;

namespace {

// What a look at an existing file found, before anything is written to it.
enum class Verdict {
  Fine,
  NotADatabase,
  Damaged,
  ForeignTable,
  NeedsWriteAccess,  // WAL wants its -shm and -wal, which a read-only folder does not allow
  Unusable,
};

struct Probe {
  Verdict verdict = Verdict::Fine;
  std::string reason;     // for Unusable: why it could not be looked at
  bool hasTable = false;  // our table is there already
};

Verdict verdictFor(int rc) {
  switch (rc & 0xff) {
    case SQLITE_NOTADB: return Verdict::NotADatabase;
    case SQLITE_CORRUPT: return Verdict::Damaged;
    case SQLITE_READONLY:
    case SQLITE_CANTOPEN: return Verdict::NeedsWriteAccess;
    default: return Verdict::Unusable;
  }
}

// The table of a store of ours, as SQLite keeps its statement (prepareForWriting makes it).
constexpr std::string_view kDefaultsTable = "CREATE TABLE defaults (key TEXT PRIMARY KEY NOT NULL, value BLOB)";
constexpr int kStoreVersion = 1;

// Whether the database is a store of ours (or empty, to become one): its whole schema is our table (with
// the index of its key) and its version ours or none. Anything else — another program's tables, a
// "defaults" made otherwise (a CHECK, a UNIQUE value, another column, no key, a view or a virtual table
// of that name), triggers or views on it, another version — is another program's file, or was changed by
// one: never written to, as writes there would fail or be undone, or change what is not ours.
Probe shapeOf(sqlite3* db) {
  int rc = SQLITE_OK;
  Statement schema = prepare(db, "SELECT type, name, sql FROM sqlite_schema", rc);
  if (rc != SQLITE_OK) return {verdictFor(rc), sqliteError(db, rc)};
  bool ours = false;
  std::string other;
  auto text = [&](int column) {
    const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(schema.get(), column));
    return std::string(t ? t : "");
  };
  while ((rc = sqlite3_step(schema.get())) == SQLITE_ROW) {
    const std::string type = text(0), name = text(1), sql = text(2);
    const bool nullSql = sqlite3_column_type(schema.get(), 2) == SQLITE_NULL;
    if (type == "table" && name == "defaults" && sql == kDefaultsTable) ours = true;
    else if (type == "index" && name == "sqlite_autoindex_defaults_1" && nullSql) continue;
    else if (other.empty()) other = "it holds the " + type + " " + name;
  }
  if (rc != SQLITE_DONE) return {verdictFor(rc), sqliteError(db, rc)};
  if (!other.empty()) return {Verdict::ForeignTable, other};
  Statement version = prepare(db, "PRAGMA user_version", rc);
  if (rc == SQLITE_OK) rc = sqlite3_step(version.get());
  if (rc != SQLITE_ROW) return {verdictFor(rc), sqliteError(db, rc)};
  const auto v = sqlite3_column_int64(version.get(), 0);
  if (v != 0 && v != kStoreVersion) return {Verdict::ForeignTable, "its version is " + std::to_string(v)};
  return {Verdict::Fine, "", ours};
}

// Reads only: a cheap integrity check and the shape of our table. Writes nothing to the file
// (switching to WAL would rewrite its header), so a file set aside afterwards is kept as it was.
Probe probe(sqlite3* db, std::uintmax_t fileSize) {
  int rc = SQLITE_OK;
  {
    Statement check = prepare(db, "PRAGMA quick_check", rc);
    if (rc != SQLITE_OK) return {verdictFor(rc), sqliteError(db, rc)};
    while ((rc = sqlite3_step(check.get())) == SQLITE_ROW) {
      const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(check.get(), 0));
      if (!text || std::strcmp(text, "ok") != 0) return {Verdict::Damaged, text ? text : "quick_check failed"};
    }
    if (rc != SQLITE_DONE) return {verdictFor(rc), sqliteError(db, rc)};
  }
  {
    // SQLite writes whole pages only, and reads past a cut-off end as zeros: a file that ends inside
    // a page has lost data that no integrity check would notice (the tail of a blob, say).
    Statement size = prepare(db, "PRAGMA page_size", rc);
    if (rc == SQLITE_OK) rc = sqlite3_step(size.get());
    if (rc != SQLITE_ROW) return {verdictFor(rc), sqliteError(db, rc)};
    const auto pageSize = static_cast<std::uintmax_t>(sqlite3_column_int64(size.get(), 0));
    if (pageSize == 0 || fileSize % pageSize != 0) return {Verdict::Damaged, "the file ends inside a page"};
  }
  return shapeOf(db);
}

// Loads every row; a value that is neither an integer nor a blob (written by someone else) is skipped.
Result<void> loadEntries(sqlite3* db, std::map<std::string, DefaultsValue>& into) {
  int rc = SQLITE_OK;
  Statement rows = prepare(db, "SELECT key, value FROM defaults", rc);
  if (rc != SQLITE_OK) return fail(sqliteError(db, rc));
  while ((rc = sqlite3_step(rows.get())) == SQLITE_ROW) {
    const auto* key = reinterpret_cast<const char*>(sqlite3_column_text(rows.get(), 0));
    if (!key) continue;
    std::string name(key, static_cast<std::size_t>(sqlite3_column_bytes(rows.get(), 0)));
    switch (sqlite3_column_type(rows.get(), 1)) {
      case SQLITE_INTEGER: into[name] = static_cast<long long>(sqlite3_column_int64(rows.get(), 1)); break;
      case SQLITE_BLOB: {
        const auto* bytes = static_cast<const std::uint8_t*>(sqlite3_column_blob(rows.get(), 1));
        const auto size = static_cast<std::size_t>(sqlite3_column_bytes(rows.get(), 1));
        Data data;
        if (bytes) data.bytes.assign(bytes, bytes + size);
        into[name] = std::move(data);
        break;
      }
      default: break;
    }
  }
  if (rc != SQLITE_DONE) return fail(sqliteError(db, rc));
  return {};
}

std::string timestamp() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
  return text;
}

// Renames without ever replacing what is already there.
int renameNoReplace(const fs::path& from, const fs::path& to) {
  if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS) return errno;
  // A file system without RENAME_NOREPLACE: check first (racy only against ourselves).
  std::error_code ec;
  if (fs::symlink_status(to, ec).type() != fs::file_type::not_found) return EEXIST;
  return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

constexpr std::array<const char*, 3> kCompanions = {"-wal", "-shm", "-journal"};

// Which of the files SQLite keeps beside a database are there now.
std::vector<std::string> companionsOf(const fs::path& file) {
  std::vector<std::string> found;
  for (const char* suffix : kCompanions) {
    std::error_code ec;
    if (fs::symlink_status(file.string() + suffix, ec).type() != fs::file_type::not_found) found.emplace_back(suffix);
  }
  return found;
}

// SQLite opens the files it keeps beside a store by their names, following a symbolic link into
// whatever file it names, and writes there. Such a file beside the store that is not a plain file of its
// own is never used: what it is, for the notice ("its write-ahead log F-wal is a symbolic link"); empty
// when every one there is a plain file.
Message oddCompanion(const fs::path& file) {
  for (const std::string_view suffix : kCompanions) {
    const fs::path companion = file.string() + std::string(suffix);
    std::error_code ec;
    const fs::file_type type = fs::symlink_status(companion, ec).type();
    if (type == fs::file_type::not_found || type == fs::file_type::regular || type == fs::file_type::none) continue;
    const Message role = suffix == "-wal" ? N_("write-ahead log") : suffix == "-shm" ? N_("shared-memory index") : N_("rollback journal");
    const Message kind = type == fs::file_type::symlink     ? N_("a symbolic link")
                         : type == fs::file_type::directory ? N_("a folder")
                                                            : N_("not a regular file");
    /* TRANSLATORS: beside the settings store: %1$s is the kind of file ("write-ahead log"), %2$s its name, %3$s what it is ("a symbolic link"). */
    return Message("its %s %s is %s, which is not followed", role, companion.string(), kind);
  }
  return {};
}

// Moves `file` to "<file>.bad-<time>", with the WAL and journal that were beside it before we looked
// (they belong to it, and a stale WAL beside the new store would be replayed into it); the empty
// ones our look created are removed. The aside name, or the reason it could not be moved.
Result<fs::path> setAside(const fs::path& file, const std::vector<std::string>& companionsBefore) {
  const std::string base = file.string() + ".bad-" + timestamp();
  for (int n = 1; n < 1000; ++n) {
    fs::path aside = n == 1 ? fs::path(base) : fs::path(base + "-" + std::to_string(n));
    const int err = renameNoReplace(file, aside);
    if (err == EEXIST || err == ENOTEMPTY) continue;
    if (err != 0) return fail(std::strerror(err));
    for (const std::string& suffix : companionsOf(file)) {
      const fs::path companion = file.string() + suffix;
      const bool wasThere = std::find(companionsBefore.begin(), companionsBefore.end(), suffix) != companionsBefore.end();
      std::error_code ec;
      if (!wasThere) {
        fs::remove(companion, ec);
      } else if (const int cerr = renameNoReplace(companion, aside.string() + suffix); cerr != 0) {
        /* TRANSLATORS: %1$s is a file name, %2$s the system's reason. */
        logNotice(Message("could not move %s aside: %s", companion.string(), std::strerror(cerr)));
      }
    }
    return aside;
  }
  return fail(Error::ours(N_("too many files set aside already")));
}

Message describe(Verdict verdict) {
  switch (verdict) {
    case Verdict::NotADatabase: return N_("was not a database");
    case Verdict::Damaged: return N_("was damaged");
    case Verdict::ForeignTable: return N_("was a database of some other program");
    case Verdict::Fine:
    case Verdict::NeedsWriteAccess:
    case Verdict::Unusable: break;
  }
  return N_("could not be read");
}

// Reads a good store that we may not write to. Without a WAL beside it, everything is in the file and
// it can be read as immutable, which needs no -shm; with one, SQLite reads both read-only.
Result<void> readWithoutWriting(const fs::path& file, bool hasWal, std::map<std::string, DefaultsValue>& into) {
  const std::string uri = fileUri(file) + (hasWal ? "" : "?immutable=1");
  auto opened = openDatabase(uri, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI);
  if (!opened) return fail(std::move(opened).error());
  std::error_code ec;
  const Probe look = probe(opened->get(), fs::file_size(file, ec));
  if (look.verdict != Verdict::Fine) return fail(look.reason);
  if (!look.hasTable) return {};
  return loadEntries(opened->get(), into);
}

}  // namespace

// Switches to WAL and makes sure of our table with one real write, so that a store that cannot be
// written is found out at open rather than at the first synchronize. A failure sets `busy` when it is
// only another process holding the store: the preparation is tried again at the next synchronize.
Result<void> prepareForWriting(sqlite3* db, bool& busy, std::chrono::milliseconds patience) {
  busy = false;
  if (sqlite3_db_readonly(db, "main") == 1) return fail(Error::ours(N_("the file is read-only")));
  const auto failed = [&](int rc) {
    busy = isBusy(rc);
    return fail(sqliteError(db, rc));
  };
  int rc = retryWhileBusy([&] {
    // Where WAL is not possible (no shared memory), the rollback journal is just as atomic, only slower.
    int r = SQLITE_OK;
    Statement mode = prepare(db, "PRAGMA journal_mode=WAL", r);
    if (r == SQLITE_OK) r = sqlite3_step(mode.get());
    return r == SQLITE_ROW || r == SQLITE_DONE ? SQLITE_OK : r;
  }, patience);
  if (rc != SQLITE_OK) return failed(rc);
  if ((rc = execute(db, "PRAGMA synchronous=FULL")) != SQLITE_OK ||
      (rc = retryWhileBusy([&] { return execute(db, "BEGIN IMMEDIATE"); }, patience)) != SQLITE_OK)
    return failed(rc);
  // Made only in a file whose shape was found ours (or new): "IF NOT EXISTS" is all it needs.
  const std::string create = "CREATE TABLE IF NOT EXISTS" + std::string(kDefaultsTable.substr(std::string_view("CREATE TABLE").size()));
  const std::string version = "PRAGMA user_version=" + std::to_string(kStoreVersion);
  if ((rc = execute(db, create.c_str())) != SQLITE_OK || (rc = execute(db, version.c_str())) != SQLITE_OK ||
      (rc = execute(db, "COMMIT")) != SQLITE_OK) {
    auto failure = failed(rc);
    execute(db, "ROLLBACK");
    return failure;
  }
  return {};
}

OpenedStore openStore(const fs::path& file, BusyWaits& waits) {
  OpenedStore store;
  const std::string name = file.string();
  auto runWithoutSaving = [&](const Message& why) {
    store.db.reset();
    /* TRANSLATORS: %1$s is the settings file; %2$s what is wrong with it ("cannot be read (REASON)"). */
    store.notice = Message("the settings store %s %s; running without saving", name, why);
    return std::move(store);
  };
  /* TRANSLATORS: what is wrong with the settings store; %s is the reason, often the system's or the database's words. */
  auto cannotBeRead = [](const auto& reason) { return Message("cannot be read (%s)", reason); };
  /* TRANSLATORS: what is wrong with the settings store; %s is the reason, often the system's or the database's words. */
  auto cannotBeWritten = [](const auto& reason) { return Message("cannot be written (%s)", reason); };

  if (file.empty()) {
    store.notice = N_("no place was given for the settings store; running without saving");
    return store;
  }
  std::error_code ec;
  if (file.has_parent_path()) fs::create_directories(file.parent_path(), ec);
  if (ec) return runWithoutSaving(cannotBeWritten(file.parent_path().string() + ": " + ec.message()));

  const fs::file_status status = fs::status(file, ec);
  const std::vector<std::string> companionsBefore = companionsOf(file);
  if (const Message odd = oddCompanion(file); !odd.empty()) {
    // Nothing is moved or written: what the store's own file holds is read as it is, without the rest.
    /* TRANSLATORS: what is wrong with the settings store; %s says what is odd beside it. */
    if (status.type() != fs::file_type::regular) return runWithoutSaving(Message("is not used: %s", odd));
    if (const auto read = readWithoutWriting(file, false, store.values); !read) {
      store.values.clear();
      /* TRANSLATORS: what is wrong with the settings store; %1$s is the reason it cannot be read, %2$s what is odd beside it. */
      return runWithoutSaving(Message("cannot be read (%s) and %s", read.error().message, odd));
    }
    /* TRANSLATORS: the settings store %s is read as ...; %s says what is odd beside it. */
    return runWithoutSaving(Message("is read as its own file holds it: %s", odd));
  }
  Message setAsideBecause;  // not empty: the thing in the way is to be moved aside
  if (status.type() == fs::file_type::not_found) {
    // A new store.
  } else if (status.type() == fs::file_type::directory) {
    setAsideBecause = N_("was a folder, not a database");
  } else if (status.type() != fs::file_type::regular) {
    // A FIFO or a device would block or mislead SQLite; nor is it ours to move.
    return runWithoutSaving(N_("is not a regular file"));
  } else {
    // An unreadable file is left alone: it may be a good store we are merely not allowed to see.
    // Opened, not asked of access(): that answers for the real user, not for the rights we open with.
    if (const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC); fd >= 0) ::close(fd);
    else return runWithoutSaving(cannotBeRead(std::strerror(errno)));
    auto opened = openDatabase(file.string(), SQLITE_OPEN_READWRITE, &waits);
    /* TRANSLATORS: what is wrong with the settings store; %s is the database's reason. */
    if (!opened) return runWithoutSaving(Message("cannot be opened (%s)", opened.error().message));
    SqliteHandle existing = std::move(*opened);
    // Closing the last connection checkpoints the WAL into the file and deletes it: a file found bad
    // must keep its WAL, and keep its own bytes, for whoever looks at it later.
    sqlite3_db_config(existing.get(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    const std::uintmax_t size = fs::file_size(file, ec);
    if (ec) return runWithoutSaving(cannotBeRead(ec.message()));
    // Reading a store in WAL mode never waits for a writer; one that is not yet waits out a commit.
    waits.allowed = BusyWaits::kCommit;
    const Probe look = probe(existing.get(), size);
    waits.allowed = BusyWaits::kQuick;
    if (look.verdict == Verdict::NeedsWriteAccess) {
      existing.reset();
      const bool hasWal = std::find(companionsBefore.begin(), companionsBefore.end(), "-wal") != companionsBefore.end();
      if (!readWithoutWriting(file, hasWal, store.values)) {
        store.values.clear();
        return runWithoutSaving(cannotBeRead(look.reason));
      }
      return runWithoutSaving(cannotBeWritten(look.reason));
    }
    if (look.verdict == Verdict::Unusable) return runWithoutSaving(cannotBeRead(look.reason));
    if (look.verdict != Verdict::Fine) {
      setAsideBecause = describe(look.verdict);
    } else {
      // Another process holding the lock is not waited for: the store is prepared at the first write.
      bool busy = false;
      const auto prepared = prepareForWriting(existing.get(), busy, patienceOf(&waits));
      if (!prepared && !busy) {
        // When it cannot be written, what it holds stays readable for this launch; only the saving is lost.
        if (look.hasTable) {
          if (const auto loaded = loadEntries(existing.get(), store.values); !loaded) {
            store.values.clear();
            return runWithoutSaving(cannotBeRead(loaded.error().message));
          }
        }
        return runWithoutSaving(cannotBeWritten(prepared.error().words()));
      }
      // Values are read when first asked for: a large photo under "image" costs nothing at launch.
      sqlite3_db_config(existing.get(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
      store.db = std::move(existing);
      store.ready = prepared.has_value();
      return store;
    }
  }

  std::string keptAs;
  if (!setAsideBecause.empty()) {
    const auto aside = setAside(file, companionsBefore);
    /* TRANSLATORS: what is wrong with the settings store; %1$s what was found ("was a folder, not a database"), %2$s the system's reason. */
    if (!aside) return runWithoutSaving(Message("%s and cannot be moved aside (%s)", setAsideBecause, aside.error().words()));
    keptAs = aside->string();
  }
  auto fresh = openDatabase(file.string(), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, &waits);
  bool busy = false;
  const Result<void> prepared = fresh ? prepareForWriting(fresh->get(), busy, patienceOf(&waits)) : Result<void>(fail(fresh.error()));
  if (!prepared && !busy) {
    const Message error = prepared.error().words();
    /* TRANSLATORS: what is wrong with the settings store; %1$s what was found ("was a folder, not a database"), %2$s the name it was kept under, %3$s the reason. */
    return runWithoutSaving(keptAs.empty() ? cannotBeWritten(error)
                                           : Message("%s; kept it as %s but a new one cannot be written (%s)", setAsideBecause, keptAs, error));
  }
  store.db = std::move(*fresh);
  store.ready = prepared.has_value();
  if (!keptAs.empty())
    /* TRANSLATORS: %1$s is the settings file, %2$s what was found ("was a folder, not a database"), %3$s the name it was kept under. */
    store.notice = Message("the settings store %s %s; kept it as %s and started a new one", name, setAsideBecause, keptAs);
  return store;
}

Result<void> checkGivenStore(const fs::path& file) {
  std::error_code ec;
  const fs::file_status status = fs::status(file, ec);
  if (status.type() == fs::file_type::not_found) return {};
  if (status.type() == fs::file_type::directory) return fail(Error::ours(N_("is a folder, not a settings store")));
  // Anything else that is not a regular file (a FIFO, a device) is left alone at open, never moved.
  if (status.type() != fs::file_type::regular) return {};
  if (fs::file_size(file, ec) == 0 && !ec) return {};
  if (fs::symlink_status(file.string() + "-wal", ec).type() == fs::file_type::regular) return {};
  const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return {};  // unreadable: left where it is at open, and the user told
  constexpr std::string_view kSqliteHeader{"SQLite format 3\0", 16};
  char head[16] = {};
  const ssize_t got = ::read(fd, head, sizeof head);
  ::close(fd);
  if (got != static_cast<ssize_t>(sizeof head) || std::string_view(head, sizeof head) != kSqliteHeader)
    return fail(Error::ours(N_("is not a settings store (it is no SQLite database)")));
  // A good database of some other program, or one whose shape is not ours.
  const auto other = openDatabase(fileUri(file) + "?mode=ro", SQLITE_OPEN_READONLY | SQLITE_OPEN_URI);
  if (!other) return {};
  if (shapeOf(other->get()).verdict == Verdict::ForeignTable)
    return fail(Error::ours(N_("is the database of some other program, not a settings store")));
  return {};  // ours, or damaged: set aside at open
}

}  // namespace kit
