// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The few SQLite calls the settings store makes, with their handles owned: opening (extended result
// codes, a short busy timeout), preparing and running statements, the error in words, and waiting out
// another process's lock.
#include <sqlite3.h>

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
Result<SqliteHandle> openDatabase(const std::string& name, int flags);

// Runs `step` again while the store is locked by another process, for a while. SQLite's busy
// timeout covers most locks but not all: switching to WAL answers SQLITE_BUSY at once.
int retryWhileBusy(const std::function<int()>& step);
bool isBusy(int rc);

// "file:" URI of a path, for the URI parameters of sqlite3_open_v2.
std::string fileUri(const std::filesystem::path& file);

}  // namespace kit
