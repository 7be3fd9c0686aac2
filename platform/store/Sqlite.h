// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The few SQLite calls the settings store makes, with their handles owned: opening (extended result
// codes, a short wait for another process's lock), preparing and running statements, the error in words,
// and waiting out another process's lock where nobody waits on us.
#include <sqlite3.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "platform/core/Result.h"

namespace kit {

struct SqliteClose {
  void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
using SqliteHandle = std::unique_ptr<sqlite3, SqliteClose>;

struct StatementFinalize {
  void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using Statement = std::unique_ptr<sqlite3_stmt, StatementFinalize>;

// SQLite's reason for `rc` in words, the connection's own message where it has one.
std::string sqliteError(sqlite3* db, int rc);
Statement prepare(sqlite3* db, const char* sql, int& rc);
int execute(sqlite3* db, const char* sql);

// How long a connection's statements wait for another process's lock, and how often they did. On the
// main thread a statement waits a few milliseconds at most (another launch's commit takes about that;
// a window must never freeze behind a lock); at exit, with nobody waiting on it, seconds.
struct BusyWaits {
  static constexpr int kQuick = 5;  // a millisecond each
  static constexpr int kPatient = 1000;
  // A file not in WAL mode (a store being made) is read only between another process's commits.
  static constexpr int kCommit = 1000;
  int allowed = kQuick;
  std::chrono::milliseconds each{1};
  int count = 0;  // every wait so far

  void bePatient() {
    allowed = kPatient;
    each = std::chrono::milliseconds(5);
  }
  [[nodiscard]] bool patient() const { return allowed > kQuick; }
};

// With `waits`, statements wait for another process's lock as it says (it must outlive the connection);
// without, up to a second.
Result<SqliteHandle> openDatabase(const std::string& name, int flags, BusyWaits* waits = nullptr);

// Runs `step` again while the store is locked by another process, for up to `patience`. The busy wait
// covers most locks but not all: switching to WAL answers SQLITE_BUSY at once. No patience: one try.
int retryWhileBusy(const std::function<int()>& step, std::chrono::milliseconds patience);
bool isBusy(int rc);
// The patience of a connection's retries: none on the main thread, a few seconds where `waits` is patient.
std::chrono::milliseconds patienceOf(const BusyWaits* waits);

// "file:" URI of a path, for the URI parameters of sqlite3_open_v2.
std::string fileUri(const std::filesystem::path& file);

}  // namespace kit
