// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/reliability/StoreFile.h"

#include <sqlite3.h>
#include <turbojpeg.h>

#include <cstring>
#include <fstream>
#include <memory>
#include <stdexcept>

namespace reliability {

namespace {

// Reads a settings database back into a StoreState, resets its user values and makes sample
// photos. readStore() opens the file read-only, checks its integrity and then copies the rows,
// throwing std::runtime_error for anything it does not expect. Only when SQLite needs to write
// before it can read does it start over with a writable connection. Handles and statements sit in
// unique_ptrs, so they are released on each of the throwing paths too.
struct Close {
  void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
struct Finalize {
  void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};

// Signals from the read-only attempt to the outer readStore() that a retry is needed. It has no
// base class, so handlers for std::exception do not take it for a bad store.
struct HotJournal {};

}  // namespace

StoreState readStore(const std::filesystem::path& file, int flags);

StoreState readStore(const std::filesystem::path& file) {
  try {
    return readStore(file, SQLITE_OPEN_READONLY);
  } catch (const HotJournal&) {
    // Killed in the middle of its very first transaction (switching a new file to WAL), a launch leaves
    // a rollback journal that only a writer may roll back, as the next launch does: so do we.
    return readStore(file, SQLITE_OPEN_READWRITE);
  }
}

StoreState readStore(const std::filesystem::path& file, int flags) {
  const std::string name = file.string();
  sqlite3* raw = nullptr;
  const int rc = sqlite3_open_v2(name.c_str(), &raw, flags, nullptr);
  // Taken over before `rc` is looked at, since SQLite usually hands out a handle even when opening
  // fails, and it must be closed as well.
  std::unique_ptr<sqlite3, Close> db(raw);
  if (rc != SQLITE_OK) throw std::runtime_error(name + " does not open: " + sqlite3_errstr(rc));
  auto query = [&](const char* sql) {
    sqlite3_stmt* s = nullptr;
    const int prepared = sqlite3_prepare_v2(db.get(), sql, -1, &s, nullptr);
    // The mask reduces an extended result code to its primary one: SQLITE_READONLY_ROLLBACK is
    // 776, and 776 & 0xff is 8, SQLITE_READONLY. The test on `flags` keeps the writable attempt
    // from asking for another retry; there the same code is an ordinary error.
    if ((prepared & 0xff) == SQLITE_READONLY && flags == SQLITE_OPEN_READONLY) throw HotJournal();
    if (prepared != SQLITE_OK)
      throw std::runtime_error(name + ": " + sql + ": " + sqlite3_errmsg(db.get()));
    return std::unique_ptr<sqlite3_stmt, Finalize>(s);
  };
  {
    auto check = query("PRAGMA quick_check");
    const int step = sqlite3_step(check.get());
    // Stepping may be what first runs into the journal, so the test made after preparing is needed
    // here too.
    if ((step & 0xff) == SQLITE_READONLY && flags == SQLITE_OPEN_READONLY) throw HotJournal();
    if (step != SQLITE_ROW ||
        std::strcmp(reinterpret_cast<const char*>(sqlite3_column_text(check.get(), 0)), "ok") != 0)
      throw std::runtime_error(name + " fails its integrity check: " + sqlite3_errmsg(db.get()));
  }
  StoreState state;
  {
    // A launch killed before its first commit leaves a database without our table: it holds nothing, and the
    // app reads it as empty and adds the table. Whether nothing is what should be there is the caller's check.
    auto table = query("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'defaults'");
    if (sqlite3_step(table.get()) != SQLITE_ROW) return state;
  }
  auto rows = query("SELECT key, value FROM defaults");
  int step = SQLITE_OK;
  // Keys without a row keep the defaults of StoreState, and an unknown key is an error.
  while ((step = sqlite3_step(rows.get())) == SQLITE_ROW) {
    const std::string key = reinterpret_cast<const char*>(sqlite3_column_text(rows.get(), 0));
    const int type = sqlite3_column_type(rows.get(), 1);
    if (key == "Mossvarentil" || key == "Mossvarentil2") {
      // SQLite would quietly convert text to a number, so the stored type is checked before the
      // value is read.
      if (type != SQLITE_INTEGER) throw std::runtime_error(name + ": " + key + " is not an integer");
      (key == "Mossvarentil" ? state.counter : state.flag) = sqlite3_column_int64(rows.get(), 1);
    } else if (key == "image") {
      if (type != SQLITE_BLOB) throw std::runtime_error(name + ": image is not data");
      const auto* bytes = static_cast<const std::uint8_t*>(sqlite3_column_blob(rows.get(), 1));
      // The blob pointer is valid only until the next step, so the bytes are copied now.
      state.image.emplace(bytes, bytes + sqlite3_column_bytes(rows.get(), 1));
    } else {
      throw std::runtime_error(name + ": an unexpected key '" + key + "'");
    }
  }
  // The loop also ends on an error; without this test a partly read store would pass as a whole
  // one.
  if (step != SQLITE_DONE) throw std::runtime_error(name + ": reading fails: " + sqlite3_errmsg(db.get()));
  return state;
}

// Removes the counter and the flag but keeps the image, so the next readStore() gives their
// defaults beside the old picture. The file must exist already, as it is opened without the create
// flag.
void forgetUser(const std::filesystem::path& file) {
  sqlite3* raw = nullptr;
  const int rc = sqlite3_open_v2(file.c_str(), &raw, SQLITE_OPEN_READWRITE, nullptr);
  std::unique_ptr<sqlite3, Close> db(raw);
  if (rc != SQLITE_OK) throw std::runtime_error(file.string() + " does not open: " + sqlite3_errstr(rc));
  if (sqlite3_exec(db.get(), "DELETE FROM defaults WHERE key IN ('Mossvarentil', 'Mossvarentil2')", nullptr, nullptr,
                   nullptr) != SQLITE_OK)
    throw std::runtime_error(file.string() + ": " + sqlite3_errmsg(db.get()));
}

std::vector<std::string> makePhotos(const std::filesystem::path& folder, int count) {
  std::filesystem::create_directories(folder);
  std::unique_ptr<void, int (*)(tjhandle)> encoder(tjInitCompress(), tjDestroy);
  if (!encoder) throw std::runtime_error("tjInitCompress failed");
  std::vector<std::string> names;
  constexpr int kWidth = 48, kHeight = 72;
  for (int i = 0; i < count; ++i) {
    std::vector<unsigned char> rgb(kWidth * kHeight * 3);
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) {
        unsigned char* p = &rgb[(y * kWidth + x) * 3];
        // Colours depend on `i`, so the photos differ, and the same on each run. For i = 1, x =
        // 10, y = 20 the pixel is (110, 190, 90). Larger sums wrap at 256: i = 2, x = 47 gives red
        // 301, stored as 45.
        p[0] = static_cast<unsigned char>(80 * i + 3 * x);
        p[1] = static_cast<unsigned char>(200 - 50 * i + 2 * y);
        p[2] = static_cast<unsigned char>(40 * (i + 1) + x * y / 20);
      }
    // Starting from null makes TurboJPEG allocate the buffer itself, which is why tjFree releases
    // it.
    unsigned char* jpeg = nullptr;
    unsigned long size = 0;
    if (tjCompress2(encoder.get(), rgb.data(), kWidth, 0, kHeight, TJPF_RGB, &jpeg, &size, TJSAMP_420, 90, 0) != 0)
      throw std::runtime_error(std::string("tjCompress2: ") + tjGetErrorStr2(encoder.get()));
    const std::string name = "photo" + std::to_string(i + 1) + ".jpg";
    std::ofstream(folder / name, std::ios::binary).write(reinterpret_cast<const char*>(jpeg), static_cast<std::streamsize>(size));
    tjFree(jpeg);
    names.push_back(name);
  }
  return names;
}

}  // namespace reliability
