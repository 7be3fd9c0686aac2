// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/store/Sqlite.h"

#include <chrono>
#include <thread>

namespace kit {

namespace {

// Opens SQLite connections, runs statements on them and waits for locks at two levels. Inside a
// statement SQLite waits, through waitWhileBusy when the caller gave a BusyWaits, else by a fixed
// timeout; around a whole step, retryWhileBusy tries again for as long as patienceOf grants.
constexpr int kBusyTimeoutMs = 1000;  // another launch on the same store holds the lock only for a commit

// At exit, a process that holds the lock is waited for this long before what is held is given up.
constexpr auto kPatientWait = std::chrono::milliseconds(5000);

// SQLite counts `tries` from 0 for each lock it meets, and gives up on 0: with 5 allowed at 1 ms,
// about 5 ms.
int waitWhileBusy(void* data, int tries) {
  auto& waits = *static_cast<BusyWaits*>(data);
  if (tries >= waits.allowed) return 0;
  ++waits.count;
  std::this_thread::sleep_for(waits.each);
  return 1;
}

}  // namespace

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

Result<SqliteHandle> openDatabase(const std::string& name, int flags, BusyWaits* waits) {
  sqlite3* raw = nullptr;
  const int rc = sqlite3_open_v2(name.c_str(), &raw, flags | SQLITE_OPEN_NOMUTEX, nullptr);
  // Owned before `rc` is looked at: a failed open usually still yields a handle, which holds the
  // message and must be closed.
  SqliteHandle db(raw);
  if (rc != SQLITE_OK) return fail(sqliteError(raw, rc));
  sqlite3_extended_result_codes(raw, 1);
  if (waits) sqlite3_busy_handler(raw, waitWhileBusy, waits);
  else sqlite3_busy_timeout(raw, kBusyTimeoutMs);
  return db;
}

int retryWhileBusy(const std::function<int()>& step, std::chrono::milliseconds patience) {
  const auto deadline = std::chrono::steady_clock::now() + patience;
  for (;;) {
    const int rc = step();
    if (!isBusy(rc)) return rc;
    if (std::chrono::steady_clock::now() >= deadline) return rc;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

std::chrono::milliseconds patienceOf(const BusyWaits* waits) {
  return waits && waits->patient() ? kPatientWait : std::chrono::milliseconds(0);
}

// Extended codes keep the basic one in the low byte: SQLITE_BUSY_SNAPSHOT, 517, gives 5,
// SQLITE_BUSY.
bool isBusy(int rc) { return (rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED; }

std::string fileUri(const std::filesystem::path& file) {
  std::string uri = "file:";
  for (unsigned char c : file.string()) {
    // A bare '?' or '#' would end the path, and '%' would start an escape; '?' becomes %3F.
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

}  // namespace kit
