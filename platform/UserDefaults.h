#pragma once
// The user-defaults store: integers and data by key, kept in one SQLite database.
// Writes are held until `synchronize` commits them in one transaction. A missing store reads as empty;
// a file that is not a database is set aside under a new name (never deleted) and a new store begun;
// when nothing can be written the app runs without saving. Either way the user is told in one line.
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Data.h"
#include "Observer.h"

namespace kit {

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
  // Writes the held changes out; false when they could not be written (the store then runs in memory).
  bool synchronize();

  // Every stored key with its value (held changes included), by key.
  [[nodiscard]] std::map<std::string, DefaultsValue> entries() const;
  // The one-line notice given to the user about a bad store; empty when the store was fine.
  [[nodiscard]] const std::string& notice() const { return m_notice; }
  [[nodiscard]] const std::filesystem::path& file() const { return m_file; }
  [[nodiscard]] bool isPersistent() const;

 private:
  struct Db;
  std::filesystem::path m_file;
  std::unique_ptr<Db> m_db;
  std::map<std::string, DefaultsValue> m_values;   // what is stored, as last read or written
  std::map<std::string, DefaultsValue> m_pending;  // written, not yet synchronised
  std::string m_notice;
};

// Why a store the user named (--defaults) will not be used; empty when it may be. Only a missing file,
// an empty one, a file that starts as an SQLite database of ours or a damaged one, or one with our
// WAL beside it is a settings store: a folder, any other file or another program's database is
// refused, never moved aside.
std::string refusalOfGivenStore(const std::filesystem::path& file);

// Where the store is kept by default: $XDG_CONFIG_HOME/pellimore/defaults.sqlite3, else ~/.config/pellimore/...
std::filesystem::path defaultDefaultsPath();

}  // namespace kit
