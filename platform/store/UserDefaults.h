// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The user-defaults store: integers and data by key, kept in one SQLite database.
// Writes are held until `synchronize` commits them in one transaction. A missing store reads as empty;
// a file that is not a database is set aside under a new name (never deleted) and a new store begun;
// when nothing can be written the app runs without saving. Either way the user is told in one line.
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Data.h"
#include "platform/core/Observer.h"
#include "platform/core/Result.h"

namespace kit {

// A stored value as the headless dump shows it: the integer, or the size of the data.
struct DefaultsSummary {
  std::optional<long long> integer;
  std::size_t bytes = 0;
};

class UserDefaults {
 public:
  static UserDefaults& standardUserDefaults();

  // Opens (or creates) the store at `file`. Never throws for a bad store: see the comment above.
  explicit UserDefaults(std::filesystem::path file);
  ~UserDefaults();
  UserDefaults(const UserDefaults&) = delete;
  UserDefaults& operator=(const UserDefaults&) = delete;

  [[nodiscard]] long integerForKey(const std::string& key) const;  // 0 when absent or not an integer
  [[nodiscard]] std::optional<Data> dataForKey(const std::string& key) const;
  void setInteger(long value, const std::string& key);
  void setObject(const Data& value, const std::string& key);
  // Writes the held changes out; false when they could not be written: they stay held and readable
  // and go out with the next synchronize that succeeds (running in memory, none does).
  bool synchronize();
  // Reads the stored integer and writes what `next` makes of it (nullopt: nothing) in one
  // transaction, so that another process writing the same key meanwhile is never overwritten with a
  // stale value: two launches at once each advance the launch counter. Reports the write and the
  // synchronize as setInteger and synchronize do. True when it wrote.
  bool updateInteger(const std::string& key, const std::function<std::optional<long>(long)>& next);

  // Every stored key with its value (held changes included), by key. Reads every value.
  [[nodiscard]] std::map<std::string, DefaultsValue> entries() const;
  // Every key with its integer or its size in bytes, without reading data values.
  [[nodiscard]] std::map<std::string, DefaultsSummary> summaries() const;
  // The one-line notice given to the user about a bad store; empty when the store was fine.
  [[nodiscard]] const std::string& notice() const { return m_notice; }
  [[nodiscard]] const std::filesystem::path& file() const { return m_file; }
  [[nodiscard]] bool isPersistent() const;
  // Another process holds the store's lock and the held changes wait for it: they are tried again
  // every second on the run loop, and the user was told (and is told again when they are saved).
  [[nodiscard]] bool writesHeldUp() const;
  // How many times a statement waited (a millisecond each) for another process's lock so far.
  [[nodiscard]] int busyWaits() const;

 private:
  struct Db;
  using Step = std::function<std::optional<long>(long)>;
  // The stored value (not a held one), read from the database when first asked for.
  std::optional<DefaultsValue> stored(const std::string& key) const;
  std::optional<DefaultsValue> readValue(const std::string& key) const;
  bool ensureReady();
  bool writePending();
  void heldUp();
  void retryLater();

  std::filesystem::path m_file;
  std::unique_ptr<Db> m_db;
  mutable std::map<std::string, DefaultsValue> m_values;  // stored values as last read or written
  std::map<std::string, DefaultsValue> m_pending;  // written, not yet synchronised
  // Steps of updateInteger held for the next write, made then from the value stored at that moment
  // (their value for now is in m_pending).
  std::map<std::string, Step> m_steps;
  std::string m_notice;
};

// Whether a store the user named (--defaults) may be used; else an Error saying why it will not be
// ("is a folder, not a settings store"). Only a missing file, an empty one, a file that starts as an
// SQLite database of ours or a damaged one, or one with our WAL beside it is a settings store: a folder,
// any other file or another program's database is refused, never moved aside.
Result<void> checkGivenStore(const std::filesystem::path& file);


}  // namespace kit
