// SPDX-License-Identifier: GPL-3.0-or-later
// The user-defaults store on SQLite: one table of key -> integer or blob, in WAL mode with
// synchronous=FULL, so a commit that returned survives a crash and a torn commit is never seen.
// Opening it (and what becomes of a bad file) is StoreHealth's; the SQLite calls are Sqlite's.
#include "platform/store/UserDefaults.h"

#include <cstring>
#include <functional>

#include "platform/core/Log.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Services.h"
#include "platform/store/Sqlite.h"
#include "platform/store/StoreHealth.h"

namespace kit {

namespace fs = std::filesystem;

namespace {

void report(const std::function<void(Observer&)>& call) {
  if (Services::exists()) call(Services::current().observer());
}

// Held changes are tried again this often while another process holds the store.
constexpr double kRetrySeconds = 1;

}  // namespace

struct UserDefaults::Db {
  BusyWaits waits;  // before the handle, whose busy handler points at it
  SqliteHandle handle;
  bool ready = false;     // in WAL mode with our table; else prepared at the next write
  std::string lastError;  // why the held changes could not be written yet
  bool lastBusy = false;  // that was another process holding the store
  bool behind = false;    // a synchronize could not write them: they are owed to the store
  bool heldUp = false;    // held by another process's lock, and the user told
  TimerHandle retry;      // the next try while held up
};

UserDefaults& UserDefaults::standardUserDefaults() { return Services::current().defaults(); }

UserDefaults::UserDefaults(fs::path file) : m_file(std::move(file)), m_db(std::make_unique<Db>()) {
  OpenedStore store = openStore(m_file, m_db->waits);
  if (store.db) {
    m_db->handle = std::move(store.db);
    m_db->ready = store.ready;
  } else {
    m_db.reset();
  }
  for (auto& [key, value] : store.values) m_values[key] = std::move(value);
  // The host shows it as its own notice; the console and the journal have it even where no host shows it.
  if (!store.notice.empty()) {
    m_notice = "pellimore: " + store.notice.english();
    logNoticeQuietly(store.notice);
  }
}

UserDefaults::~UserDefaults() {
  // Changes never synchronized are not saved, as anywhere; those a synchronize could not write get
  // a last try, and what still cannot be written is lost, and that is said once.
  if (!m_db) return;
  RunLoop::invalidate(m_db->retry);
  if (!m_db->behind || m_pending.empty()) return;
  // Nobody waits on the window any more: another process's lock is waited for a few seconds.
  m_db->waits.bePatient();
  if (writePending()) return;
  // Quietly: the host may be gone already.
  if (m_pending.size() == 1)
    /* TRANSLATORS: %1$s is the settings file, %2$s the database's reason. */
    logNoticeQuietly(Message("could not save the settings to %s (%s); 1 change was not saved", m_file.string(), m_db->lastError));
  else
    /* TRANSLATORS: %1$s is the settings file, %2$s the database's reason, %3$s a number of changes (2 or more). */
    logNoticeQuietly(Message("could not save the settings to %s (%s); %s changes were not saved", m_file.string(),
                             m_db->lastError, m_pending.size()));
}

bool UserDefaults::ensureReady() {
  if (m_db->ready) return true;
  bool busy = false;
  if (const auto prepared = prepareForWriting(m_db->handle.get(), busy, patienceOf(&m_db->waits)); !prepared) {
    m_db->lastError = prepared.error().message;
    m_db->lastBusy = busy;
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
  // A store in WAL mode is read whatever another process writes: this waits only on a store that is not.
  rc = retryWhileBusy([&] {
    const int r = sqlite3_step(select.get());
    if (isBusy(r)) sqlite3_reset(select.get());
    return r;
  }, patienceOf(&m_db->waits));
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
  m_steps.erase(key);
  const DefaultsValue& held = m_pending[key] = static_cast<long long>(value);
  report([&](Observer& observer) { observer.defaultsWritten(key, held); });
}

void UserDefaults::setObject(const Data& value, const std::string& key) {
  m_steps.erase(key);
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
    m_db->lastBusy = isBusy(rc);
    if (!sqlite3_get_autocommit(db)) execute(db, "ROLLBACK");
    return false;
  };
  const auto patience = patienceOf(&m_db->waits);
  int rc = retryWhileBusy([&] { return execute(db, "BEGIN IMMEDIATE"); }, patience);
  if (rc != SQLITE_OK) return fail(rc);
  // A step held back is made now, from the value stored now: another process may have moved it on.
  for (const auto& entry : m_steps) {
    const std::string& key = entry.first;  // a name, not a binding: lambdas capture it
    const Step& step = entry.second;
    m_values.erase(key);
    const std::optional<DefaultsValue> now = readValue(key);
    const long long* number = now ? std::get_if<long long>(&*now) : nullptr;
    const std::optional<long> value = step(number ? static_cast<long>(*number) : 0);
    if (!value) {
      m_pending.erase(key);
      if (now) m_values[key] = *now;
      continue;
    }
    const DefaultsValue written = static_cast<long long>(*value);
    if (auto held = m_pending.find(key); held == m_pending.end() || held->second != written) {
      m_pending[key] = written;
      report([&](Observer& observer) { observer.defaultsWritten(key, written); });
    }
  }
  {
    Statement upsert = prepare(db, kUpsert, rc);
    if (rc != SQLITE_OK) return fail(rc);
    for (const auto& [key, value] : m_pending)
      if ((rc = upsertValue(upsert.get(), key, value)) != SQLITE_DONE) return fail(rc);
  }
  if ((rc = retryWhileBusy([&] { return execute(db, "COMMIT"); }, patience)) != SQLITE_OK) return fail(rc);
  for (auto& [key, value] : m_pending) m_values[key] = std::move(value);
  m_pending.clear();
  m_steps.clear();
  return true;
}

void UserDefaults::heldUp() {
  retryLater();
  if (m_db->heldUp) return;
  m_db->heldUp = true;
  /* TRANSLATORS: %s is the settings file. */
  logNotice(Message("the settings store %s is locked by another process; the changes are kept and written when it is free",
                    m_file.string()));
  report([](Observer& observer) { observer.defaultsHeldUp(true); });
}

void UserDefaults::retryLater() {
  // Without a run loop (a tool, a test of the store alone) the next synchronize tries again.
  if (!Services::exists() || RunLoop::isValid(m_db->retry)) return;
  m_db->retry = Services::current().runLoop().schedule(
      secondsToNanos(kRetrySeconds), Repeats::No, [this] { synchronize(); },
      "retry the settings store", TimerOwner::Toolkit);
}

bool UserDefaults::synchronize() {
  if (!m_db) return false;  // running in memory: the held changes stay readable
  // A write that fails (the store locked by another process for longer than we wait) stays held,
  // readable, and goes out with the next synchronize that succeeds; only one never written is lost.
  if (!m_pending.empty() && !writePending()) {
    m_db->behind = true;
    if (m_db->lastBusy) heldUp();
    return false;
  }
  m_db->behind = false;
  RunLoop::invalidate(m_db->retry);
  if (m_db->heldUp) {
    m_db->heldUp = false;
    /* TRANSLATORS: %s is the settings file. */
    logNotice(Message("the settings store %s is free again; the changes held are written", m_file.string()));
    report([](Observer& observer) { observer.defaultsHeldUp(false); });
  }
  report([](Observer& observer) { observer.defaultsSynchronized(); });
  return true;
}

bool UserDefaults::updateInteger(const std::string& key, const std::function<std::optional<long>(long)>& next) {
  // The value to start from, and the write, in one transaction: nobody can write between them. Where
  // that cannot be had now, the step's value is held (and read) for now and the step made again at the
  // write from the value stored then, unless it starts from a value of ours that is held already.
  auto held = [&] {
    const std::optional<long> value = next(integerForKey(key));
    if (!value) return false;
    Step step = next;
    if (auto before = m_steps.find(key); before != m_steps.end()) {
      step = [first = before->second, then = next](long stored) {
        const std::optional<long> moved = first(stored);
        return then(moved ? *moved : stored);
      };
    }
    const bool fromTheStore = m_db && (!m_pending.contains(key) || m_steps.contains(key));
    setInteger(*value, key);
    if (fromTheStore) m_steps[key] = std::move(step);
    synchronize();
    return true;
  };
  if (!m_db || !m_pending.empty() || !ensureReady()) return held();
  sqlite3* db = m_db->handle.get();
  int rc = retryWhileBusy([&] { return execute(db, "BEGIN IMMEDIATE"); }, patienceOf(&m_db->waits));
  if (rc != SQLITE_OK) {
    m_db->lastError = sqliteError(db, rc);
    m_db->lastBusy = isBusy(rc);
    return held();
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
  if (rc == SQLITE_DONE) rc = retryWhileBusy([&] { return execute(db, "COMMIT"); }, patienceOf(&m_db->waits));
  if (rc != SQLITE_OK) {
    m_db->lastError = sqliteError(db, rc);
    m_db->lastBusy = isBusy(rc);
    if (!sqlite3_get_autocommit(db)) execute(db, "ROLLBACK");
    m_pending[key] = written;  // held for the next synchronize, made again from the value stored then
    m_steps[key] = next;
    m_db->behind = true;
    if (m_db->lastBusy) heldUp();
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

bool UserDefaults::writesHeldUp() const { return m_db && m_db->heldUp; }

int UserDefaults::busyWaits() const { return m_db ? m_db->waits.count : 0; }

}  // namespace kit
