// The user-defaults store on SQLite: one table of key -> integer or blob, in WAL mode with
// synchronous=FULL, so a commit that returned survives a crash and a torn commit is never seen.
#include "UserDefaults.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <stdio.h>  // renameat2
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <system_error>

#include "Log.h"
#include "Platform.h"

namespace kit {

namespace fs = std::filesystem;

namespace {

struct SqliteClose {
  void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
using SqliteHandle = std::unique_ptr<sqlite3, SqliteClose>;

struct StatementFinalize {
  void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using Statement = std::unique_ptr<sqlite3_stmt, StatementFinalize>;

constexpr int kBusyTimeoutMs = 1000;  // another launch on the same store holds the lock only for a commit

std::string sqliteError(sqlite3* db, int rc) {
  std::string text = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
  if (text.empty()) text = sqlite3_errstr(rc);
  return text;
}

Statement prepare(sqlite3* db, const char* sql, int& rc) {
  sqlite3_stmt* raw = nullptr;
  rc = sqlite3_prepare_v2(db, sql, -1, &raw, nullptr);
  return Statement(raw);
}

int execute(sqlite3* db, const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr); }

Result<SqliteHandle> openDatabase(const std::string& name, int flags) {
  sqlite3* raw = nullptr;
  const int rc = sqlite3_open_v2(name.c_str(), &raw, flags | SQLITE_OPEN_NOMUTEX, nullptr);
  SqliteHandle db(raw);
  if (rc != SQLITE_OK) return fail(sqliteError(raw, rc));
  sqlite3_extended_result_codes(raw, 1);
  sqlite3_busy_timeout(raw, kBusyTimeoutMs);
  return db;
}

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
  Statement exists = prepare(db, "SELECT 1 FROM sqlite_schema WHERE type = 'table' AND name = 'defaults'", rc);
  if (rc != SQLITE_OK) return {verdictFor(rc), sqliteError(db, rc)};
  rc = sqlite3_step(exists.get());
  if (rc == SQLITE_DONE) return {};  // a database without our table yet: we add it
  if (rc != SQLITE_ROW) return {verdictFor(rc), sqliteError(db, rc)};
  Statement shape = prepare(db, "SELECT key, value FROM defaults LIMIT 0", rc);
  if (rc != SQLITE_OK) return {Verdict::ForeignTable, sqliteError(db, rc)};
  return {Verdict::Fine, "", true};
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

// Another launch on the same store holds its lock only for a commit; a process that holds it longer
// is waited for this long at each write before the write is held for the next synchronize.
constexpr auto kBusyWait = std::chrono::milliseconds(5000);

// Runs `step` again while the store is locked by another process, up to kBusyWait. SQLite's busy
// timeout covers most locks but not all: switching to WAL answers SQLITE_BUSY at once.
int retryWhileBusy(const std::function<int()>& step) {
  const auto deadline = std::chrono::steady_clock::now() + kBusyWait;
  for (;;) {
    const int rc = step();
    if ((rc & 0xff) != SQLITE_BUSY && (rc & 0xff) != SQLITE_LOCKED) return rc;
    if (std::chrono::steady_clock::now() >= deadline) return rc;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

bool isBusy(int rc) { return (rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED; }

// Switches to WAL and makes sure of our table with one real write, so that a store that cannot be
// written is found out at open rather than at the first synchronize. A failure sets `busy` when it is
// only another process holding the store: the preparation is tried again at the next synchronize.
Result<void> prepareForWriting(sqlite3* db, bool& busy) {
  busy = false;
  if (sqlite3_db_readonly(db, "main") == 1) return fail("the file is read-only");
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
  });
  if (rc != SQLITE_OK) return failed(rc);
  if ((rc = execute(db, "PRAGMA synchronous=FULL")) != SQLITE_OK ||
      (rc = retryWhileBusy([&] { return execute(db, "BEGIN IMMEDIATE"); })) != SQLITE_OK)
    return failed(rc);
  if ((rc = execute(db, "CREATE TABLE IF NOT EXISTS defaults (key TEXT PRIMARY KEY NOT NULL, value BLOB)")) !=
          SQLITE_OK ||
      (rc = execute(db, "PRAGMA user_version=1")) != SQLITE_OK || (rc = execute(db, "COMMIT")) != SQLITE_OK) {
    auto failure = failed(rc);
    execute(db, "ROLLBACK");
    return failure;
  }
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
        logNotice("could not move " + companion.string() + " aside: " + std::strerror(cerr));
      }
    }
    return aside;
  }
  return fail("too many files set aside already");
}

std::string describe(Verdict verdict) {
  switch (verdict) {
    case Verdict::NotADatabase: return "was not a database";
    case Verdict::Damaged: return "was damaged";
    case Verdict::ForeignTable: return "was a database of some other program";
    case Verdict::Fine:
    case Verdict::NeedsWriteAccess:
    case Verdict::Unusable: break;
  }
  return "could not be read";
}

void report(const std::function<void(Observer&)>& call) {
  if (Platform::exists()) call(Platform::current().observer());
}

// "file:" URI of a path, for the URI parameters of sqlite3_open_v2.
std::string fileUri(const fs::path& file) {
  std::string uri = "file:";
  for (unsigned char c : file.string()) {
    if (c == '%' || c == '?' || c == '#' || c < 0x20 || c >= 0x7f) {
      constexpr char kHex[] = "0123456789ABCDEF";
      uri += '%';
      uri += kHex[c >> 4];
      uri += kHex[c & 15];
    } else {
      uri += static_cast<char>(c);
    }
  }
  return uri;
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

// What opening a store gave: the database to write to (none: running in memory), what it held, and
// the notice for the user.
struct OpenedStore {
  SqliteHandle db;
  bool ready = false;                           // in WAL mode with our table: writes can go
  std::map<std::string, DefaultsValue> values;  // only without a database to read from later
  std::string notice;
};

OpenedStore openStore(const fs::path& file) {
  OpenedStore store;
  const std::string name = file.string();
  auto runWithoutSaving = [&](const std::string& why) {
    store.db.reset();
    store.notice = "pellimore: the settings store " + name + " " + why + "; running without saving";
    return std::move(store);
  };

  if (file.empty()) {
    store.notice = "pellimore: no place was given for the settings store; running without saving";
    return store;
  }
  std::error_code ec;
  if (file.has_parent_path()) fs::create_directories(file.parent_path(), ec);
  if (ec) return runWithoutSaving("cannot be written (" + file.parent_path().string() + ": " + ec.message() + ")");

  const fs::file_status status = fs::status(file, ec);
  const std::vector<std::string> companionsBefore = companionsOf(file);
  std::string setAsideBecause;  // non-empty: the thing in the way is to be moved aside
  if (status.type() == fs::file_type::not_found) {
    // A new store.
  } else if (status.type() == fs::file_type::directory) {
    setAsideBecause = "was a folder, not a database";
  } else if (status.type() != fs::file_type::regular) {
    // A FIFO or a device would block or mislead SQLite; nor is it ours to move.
    return runWithoutSaving("is not a regular file");
  } else {
    // An unreadable file is left alone: it may be a good store we are merely not allowed to see.
    // Opened, not asked of access(): that answers for the real user, not for the rights we open with.
    if (const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC); fd >= 0) ::close(fd);
    else return runWithoutSaving("cannot be read (" + std::string(std::strerror(errno)) + ")");
    auto opened = openDatabase(file.string(), SQLITE_OPEN_READWRITE);
    if (!opened) return runWithoutSaving("cannot be opened (" + opened.error().message + ")");
    SqliteHandle existing = std::move(*opened);
    // Closing the last connection checkpoints the WAL into the file and deletes it: a file found bad
    // must keep its WAL, and keep its own bytes, for whoever looks at it later.
    sqlite3_db_config(existing.get(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    const std::uintmax_t size = fs::file_size(file, ec);
    if (ec) return runWithoutSaving("cannot be read (" + ec.message() + ")");
    const Probe look = probe(existing.get(), size);
    if (look.verdict == Verdict::NeedsWriteAccess) {
      existing.reset();
      const bool hasWal = std::find(companionsBefore.begin(), companionsBefore.end(), "-wal") != companionsBefore.end();
      if (!readWithoutWriting(file, hasWal, store.values)) {
        store.values.clear();
        return runWithoutSaving("cannot be read (" + look.reason + ")");
      }
      return runWithoutSaving("cannot be written (" + look.reason + ")");
    }
    if (look.verdict == Verdict::Unusable) return runWithoutSaving("cannot be read (" + look.reason + ")");
    if (look.verdict != Verdict::Fine) {
      setAsideBecause = describe(look.verdict);
    } else {
      bool busy = false;
      const auto prepared = prepareForWriting(existing.get(), busy);
      if (!prepared && !busy) {
        // When it cannot be written, what it holds stays readable for this launch; only the saving is lost.
        if (look.hasTable) {
          if (const auto loaded = loadEntries(existing.get(), store.values); !loaded) {
            store.values.clear();
            return runWithoutSaving("cannot be read (" + loaded.error().message + ")");
          }
        }
        return runWithoutSaving("cannot be written (" + prepared.error().message + ")");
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
    if (!aside) return runWithoutSaving(setAsideBecause + " and cannot be moved aside (" + aside.error().message + ")");
    keptAs = aside->string();
  }
  auto fresh = openDatabase(file.string(), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
  bool busy = false;
  const Result<void> prepared = fresh ? prepareForWriting(fresh->get(), busy) : Result<void>(fail(fresh.error()));
  if (!prepared && !busy) {
    const std::string& error = prepared.error().message;
    const std::string why = keptAs.empty() ? "cannot be written (" + error + ")"
                                           : setAsideBecause + "; kept it as " + keptAs +
                                                 " but a new one cannot be written (" + error + ")";
    return runWithoutSaving(why);
  }
  store.db = std::move(*fresh);
  store.ready = prepared.has_value();
  if (!keptAs.empty())
    store.notice = "pellimore: the settings store " + name + " " + setAsideBecause + "; kept it as " + keptAs +
                   " and started a new one";
  return store;
}

}  // namespace

struct UserDefaults::Db {
  SqliteHandle handle;
  bool ready = false;     // in WAL mode with our table; else prepared at the next write
  std::string lastError;  // why the held changes could not be written yet
  bool behind = false;    // a synchronize could not write them: they are owed to the store
};

UserDefaults& UserDefaults::standardUserDefaults() { return Platform::current().defaults(); }

UserDefaults::UserDefaults(fs::path file) : m_file(std::move(file)) {
  OpenedStore store = openStore(m_file);
  if (store.db) {
    m_db = std::make_unique<Db>();
    m_db->handle = std::move(store.db);
    m_db->ready = store.ready;
  }
  for (auto& [key, value] : store.values) m_values[key] = std::move(value);
  m_notice = std::move(store.notice);
  // The host shows it as its own notice; the console and the journal have it even where no host shows it.
  if (!m_notice.empty()) logNoticeQuietly(m_notice);
}

UserDefaults::~UserDefaults() {
  // Changes never synchronized are not saved, as anywhere; those a synchronize could not write get
  // a last try, and what still cannot be written is lost, and that is said once.
  if (!m_db || !m_db->behind || m_pending.empty()) return;
  if (writePending()) return;
  // Quietly: the host may be gone already.
  logNoticeQuietly("could not save the settings to " + m_file.string() + " (" + m_db->lastError + "); " +
            std::to_string(m_pending.size()) + (m_pending.size() == 1 ? " change was" : " changes were") + " not saved");
}

bool UserDefaults::ensureReady() {
  if (m_db->ready) return true;
  bool busy = false;
  if (const auto prepared = prepareForWriting(m_db->handle.get(), busy); !prepared) {
    m_db->lastError = prepared.error().message;
    return false;
  }
  m_db->ready = true;
  return true;
}

std::optional<DefaultsValue> UserDefaults::stored(const std::string& key) const {
  if (auto v = m_values.find(key); v != m_values.end()) return v->second;
  if (!m_db) return std::nullopt;
  std::optional<DefaultsValue> value = readValue(key);
  // Absent values are not kept: another launch may write them meanwhile.
  if (value) m_values[key] = *value;
  return value;
}

std::optional<DefaultsValue> UserDefaults::readValue(const std::string& key) const {
  sqlite3* db = m_db->handle.get();
  int rc = SQLITE_OK;
  Statement select = prepare(db, "SELECT value FROM defaults WHERE key = ?1", rc);
  if (rc != SQLITE_OK) return std::nullopt;  // no table yet: a new store
  sqlite3_bind_text(select.get(), 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
  rc = retryWhileBusy([&] {
    const int r = sqlite3_step(select.get());
    if (isBusy(r)) sqlite3_reset(select.get());
    return r;
  });
  if (rc != SQLITE_ROW) return std::nullopt;
  switch (sqlite3_column_type(select.get(), 0)) {
    case SQLITE_INTEGER: return static_cast<long long>(sqlite3_column_int64(select.get(), 0));
    case SQLITE_BLOB: {
      const auto* bytes = static_cast<const std::uint8_t*>(sqlite3_column_blob(select.get(), 0));
      const auto size = static_cast<std::size_t>(sqlite3_column_bytes(select.get(), 0));
      Data data;
      if (bytes) data.bytes.assign(bytes, bytes + size);
      return data;
    }
    default: return std::nullopt;  // neither an integer nor data: written by someone else
  }
}

long UserDefaults::integerForKey(const std::string& key) const {
  std::optional<DefaultsValue> value;
  if (auto p = m_pending.find(key); p != m_pending.end()) value = p->second;
  else value = stored(key);
  const auto* number = value ? std::get_if<long long>(&*value) : nullptr;
  return number ? static_cast<long>(*number) : 0;
}

std::optional<Data> UserDefaults::dataForKey(const std::string& key) const {
  std::optional<DefaultsValue> value;
  if (auto p = m_pending.find(key); p != m_pending.end()) value = p->second;
  else value = stored(key);
  const auto* data = value ? std::get_if<Data>(&*value) : nullptr;
  if (!data) return std::nullopt;
  return *data;
}

void UserDefaults::setInteger(long value, const std::string& key) {
  const DefaultsValue& held = m_pending[key] = static_cast<long long>(value);
  report([&](Observer& observer) { observer.defaultsWritten(key, held); });
}

void UserDefaults::setObject(const Data& value, const std::string& key) {
  const DefaultsValue& held = m_pending[key] = value;
  report([&](Observer& observer) { observer.defaultsWritten(key, held); });
}

namespace {

// Binds `value` as parameter 2 of `upsert`; steps it.
int upsertValue(sqlite3_stmt* upsert, const std::string& key, const DefaultsValue& value) {
  sqlite3_reset(upsert);
  sqlite3_bind_text(upsert, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
  if (const auto* number = std::get_if<long long>(&value)) {
    sqlite3_bind_int64(upsert, 2, *number);
  } else {
    const Data& data = std::get<Data>(value);
    // A null pointer would bind SQL NULL: empty data must stay an (empty) blob.
    if (data.bytes.empty()) sqlite3_bind_zeroblob(upsert, 2, 0);
    else sqlite3_bind_blob64(upsert, 2, data.bytes.data(), data.bytes.size(), SQLITE_STATIC);
  }
  return sqlite3_step(upsert);
}

constexpr const char* kUpsert =
    "INSERT INTO defaults (key, value) VALUES (?1, ?2) ON CONFLICT (key) DO UPDATE SET value = excluded.value";

}  // namespace

bool UserDefaults::writePending() {
  if (!ensureReady()) return false;
  sqlite3* db = m_db->handle.get();
  auto fail = [&](int rc) {
    m_db->lastError = sqliteError(db, rc);
    if (!sqlite3_get_autocommit(db)) execute(db, "ROLLBACK");
    return false;
  };
  int rc = retryWhileBusy([&] { return execute(db, "BEGIN IMMEDIATE"); });
  if (rc != SQLITE_OK) return fail(rc);
  {
    Statement upsert = prepare(db, kUpsert, rc);
    if (rc != SQLITE_OK) return fail(rc);
    for (const auto& [key, value] : m_pending)
      if ((rc = upsertValue(upsert.get(), key, value)) != SQLITE_DONE) return fail(rc);
  }
  if ((rc = retryWhileBusy([&] { return execute(db, "COMMIT"); })) != SQLITE_OK) return fail(rc);
  for (auto& [key, value] : m_pending) m_values[key] = std::move(value);
  m_pending.clear();
  return true;
}

bool UserDefaults::synchronize() {
  if (!m_db) return false;  // running in memory: the held changes stay readable
  // A write that fails (the store locked by another process for longer than we wait) stays held,
  // readable, and goes out with the next synchronize that succeeds; only one never written is lost.
  if (!m_pending.empty() && !writePending()) {
    m_db->behind = true;
    return false;
  }
  m_db->behind = false;
  report([](Observer& observer) { observer.defaultsSynchronized(); });
  return true;
}

bool UserDefaults::updateInteger(const std::string& key, const std::function<std::optional<long>(long)>& next) {
  // The value to start from, and the write, in one transaction: nobody can write between them.
  auto held = [&](long value) {
    setInteger(value, key);
    synchronize();
    return true;
  };
  if (!m_db || !m_pending.empty() || !ensureReady()) {
    const std::optional<long> value = next(integerForKey(key));
    return value ? held(*value) : false;
  }
  sqlite3* db = m_db->handle.get();
  int rc = retryWhileBusy([&] { return execute(db, "BEGIN IMMEDIATE"); });
  if (rc != SQLITE_OK) {
    m_db->lastError = sqliteError(db, rc);
    const std::optional<long> value = next(integerForKey(key));
    return value ? held(*value) : false;
  }
  m_values.erase(key);
  const std::optional<DefaultsValue> now = readValue(key);
  const long long* number = now ? std::get_if<long long>(&*now) : nullptr;
  const std::optional<long> value = next(number ? static_cast<long>(*number) : 0);
  if (!value) {
    execute(db, "COMMIT");
    if (now) m_values[key] = *now;
    return false;
  }
  const DefaultsValue written = static_cast<long long>(*value);
  report([&](Observer& observer) { observer.defaultsWritten(key, written); });
  Statement upsert = prepare(db, kUpsert, rc);
  if (rc == SQLITE_OK) rc = upsertValue(upsert.get(), key, written);
  upsert.reset();
  if (rc == SQLITE_DONE) rc = retryWhileBusy([&] { return execute(db, "COMMIT"); });
  if (rc != SQLITE_OK) {
    m_db->lastError = sqliteError(db, rc);
    if (!sqlite3_get_autocommit(db)) execute(db, "ROLLBACK");
    m_pending[key] = written;  // held for the next synchronize
    m_db->behind = true;
    return true;
  }
  m_values[key] = written;
  report([](Observer& observer) { observer.defaultsSynchronized(); });
  return true;
}

std::map<std::string, DefaultsValue> UserDefaults::entries() const {
  std::map<std::string, DefaultsValue> all;
  if (m_db) {
    int rc = SQLITE_OK;
    Statement keys = prepare(m_db->handle.get(), "SELECT key FROM defaults", rc);
    while (rc == SQLITE_OK && sqlite3_step(keys.get()) == SQLITE_ROW) {
      const auto* key = reinterpret_cast<const char*>(sqlite3_column_text(keys.get(), 0));
      if (!key) continue;
      const std::string name(key, static_cast<std::size_t>(sqlite3_column_bytes(keys.get(), 0)));
      if (auto value = stored(name)) all[name] = std::move(*value);
    }
  }
  for (const auto& [key, value] : m_values) all.try_emplace(key, value);
  for (const auto& [key, value] : m_pending) all[key] = value;
  return all;
}

std::map<std::string, DefaultsSummary> UserDefaults::summaries() const {
  std::map<std::string, DefaultsSummary> all;
  auto summary = [](const DefaultsValue& v) {
    if (const auto* n = std::get_if<long long>(&v)) return DefaultsSummary{*n, 0};
    return DefaultsSummary{std::nullopt, std::get<Data>(v).bytes.size()};
  };
  if (m_db) {
    // Sizes from the database itself: a large photo is not read to be counted.
    int rc = SQLITE_OK;
    Statement rows = prepare(m_db->handle.get(), "SELECT key, typeof(value), CASE WHEN typeof(value) = 'integer' THEN value END, length(value) FROM defaults", rc);
    while (rc == SQLITE_OK && sqlite3_step(rows.get()) == SQLITE_ROW) {
      const auto* key = reinterpret_cast<const char*>(sqlite3_column_text(rows.get(), 0));
      const auto* type = reinterpret_cast<const char*>(sqlite3_column_text(rows.get(), 1));
      if (!key || !type) continue;
      const std::string name(key, static_cast<std::size_t>(sqlite3_column_bytes(rows.get(), 0)));
      if (std::strcmp(type, "integer") == 0) all[name] = {sqlite3_column_int64(rows.get(), 2), 0};
      else if (std::strcmp(type, "blob") == 0) all[name] = {std::nullopt, static_cast<std::size_t>(sqlite3_column_int64(rows.get(), 3))};
    }
  }
  for (const auto& [key, value] : m_values) all.try_emplace(key, summary(value));
  for (const auto& [key, value] : m_pending) all[key] = summary(value);
  return all;
}

bool UserDefaults::isPersistent() const { return m_db != nullptr; }

Result<void> checkGivenStore(const fs::path& file) {
  std::error_code ec;
  const fs::file_status status = fs::status(file, ec);
  if (status.type() == fs::file_type::not_found) return {};
  if (status.type() == fs::file_type::directory) return fail("is a folder, not a settings store");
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
    return fail("is not a settings store (it is no SQLite database)");
  // A good database of some other program: ours has a table "defaults" of key and value.
  const auto other = openDatabase(fileUri(file) + "?mode=ro", SQLITE_OPEN_READONLY | SQLITE_OPEN_URI);
  if (!other) return {};
  int rc = SQLITE_OK;
  Statement tables = prepare(other->get(), "SELECT name FROM sqlite_schema WHERE type = 'table'", rc);
  if (rc != SQLITE_OK) return {};  // damaged: set aside at open
  bool foreign = false, ours = false;
  while ((rc = sqlite3_step(tables.get())) == SQLITE_ROW) {
    const auto* name = reinterpret_cast<const char*>(sqlite3_column_text(tables.get(), 0));
    if (name && std::string_view(name) == "defaults") ours = true;
    else foreign = true;
  }
  if (rc != SQLITE_DONE) return {};
  if (ours) {
    Statement shape = prepare(other->get(), "SELECT key, value FROM defaults LIMIT 0", rc);
    if (rc != SQLITE_OK) return fail("is the database of some other program, not a settings store");
    return {};
  }
  if (foreign) return fail("is the database of some other program, not a settings store");
  return {};
}

}  // namespace kit
