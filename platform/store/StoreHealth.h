// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a file found where the settings store should be is, before anything is written to it: a good
// store, one we may only read, another program's database, a damaged one or no database at all; and
// what becomes of it. A bad one is set aside under a new name (never deleted) with the files SQLite keeps
// beside it, and a new store begun; one that cannot be written leaves the app running without saving.
#include <filesystem>
#include <map>
#include <string>

#include "platform/core/Message.h"
#include "platform/core/Observer.h"
#include "platform/core/Result.h"
#include "platform/store/Sqlite.h"

namespace kit {

// What opening a store gave: the database to write to (none: running in memory), what it held, and
// the notice for the user.
struct OpenedStore {
  SqliteHandle db;
  bool ready = false;                           // in WAL mode with our table: writes can go
  std::map<std::string, DefaultsValue> values;  // only without a database to read from later
  Message notice;  // empty when the store was fine
};

// The store's connection waits for another process's lock as `waits` says (it must outlive it).
OpenedStore openStore(const std::filesystem::path& file, BusyWaits& waits);

// Switches to WAL and makes sure of our table with one real write, so that a store that cannot be
// written is found out at open rather than at the first synchronize. A failure sets `busy` when it is
// only another process holding the store: the preparation is tried again at the next synchronize.
// `patience`: how long to keep trying while it is held (see retryWhileBusy).
Result<void> prepareForWriting(sqlite3* db, bool& busy, std::chrono::milliseconds patience);

}  // namespace kit
