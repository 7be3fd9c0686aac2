// SPDX-License-Identifier: GPL-3.0-or-later
// The user-defaults store when its file is not a good database: set aside (never deleted) and
// replaced, or, where nothing can be written, run in memory; the user is told in one line.
#include <linux/capability.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <ostream>
#include <optional>
#include <string>
#include <vector>

#include "StoreFiles.h"
#include "platform/store/UserDefaults.h"

namespace {

namespace fs = std::filesystem;
using kit::Data;
using kit::UserDefaults;
using storetest::readBytes;
using storetest::ScratchFolder;
using storetest::writeBytes;

// Lays something unfit or awkward at the store's path, opens UserDefaults over it, and compares
// the notice, isPersistent(), the values read and what is left on disk. The badFiles() table feeds
// the parameterised test for what gets set aside; StoreEdgeTest takes the single cases, and
// PermissionTest repeats some of them with rights withdrawn. Tests that prepare a good store
// write, synchronize and close it in an inner block before they touch its file or open it again.
// This name gives both the store's path and the prefix by which set-aside files are found.
const std::string kName = "defaults.sqlite3";

// A good store with a few values and an image big enough to spill over several pages.
std::vector<std::uint8_t> goodStoreBytes(const fs::path& scratch) {
  const fs::path file = scratch / "good.sqlite3";
  {
    // The inner block closes the store before its bytes are read: while a database in WAL mode is
    // open, a commit may still sit outside the main file.
    UserDefaults defaults(file);
    defaults.setInteger(4, "Mossvarentil");
    defaults.setInteger(1, "Mossvarentil2");
    defaults.setObject(Data{storetest::noise(30'000, 9), ""}, "image");
    EXPECT_TRUE(defaults.synchronize());
  }
  auto bytes = readBytes(file);
  // Leaves the scratch folder without a store, so that another call would begin from nothing too.
  fs::remove(file);
  return bytes;
}

// ASSERT_EQ can return only from a void function, and it leaves just this helper: after a failed
// open the caller still goes on. sqlite3_open creates a missing file, so the rows below can build
// a database straight at the store's place.
void runSql(const fs::path& file, const char* sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
  sqlite3_close(db);
}

// Our table, as the store makes it.
const std::string kOurs = "CREATE TABLE defaults (key TEXT PRIMARY KEY NOT NULL, value BLOB)";

// What `open` leaves at the store's place, made in a scratch folder.
struct BadFile {
  // Also becomes the end of the test's name, so it must be unique and made of letters and digits.
  const char* name;
  // Must put something at `store`, which does not exist yet. `scratch` is there for building a
  // good store elsewhere first, so that nothing but the finished bad bytes reaches the store's
  // place.
  std::function<void(const fs::path& store, const fs::path& scratch)> make;
  // Stands in the notice between the store's path and "; kept it as", and is compared word for
  // word.
  const char* what;  // how the notice describes it
};

// The list is built at the first call, which comes from the test registration below while statics
// are still being set up; the lambdas run later, inside the tests.
const std::vector<BadFile>& badFiles() {
  static const std::vector<BadFile> files = {
      {"GarbageBytes", [](const fs::path& store, const fs::path&) { writeBytes(store, storetest::noise(5000)); },
       "was not a database"},
      {"ShortText",
       [](const fs::path& store, const fs::path&) { writeBytes(store, {'h', 'e', 'l', 'l', 'o', '\n'}); },
       "was not a database"},
      {"HeaderThenGarbage",
       [](const fs::path& store, const fs::path& scratch) {
         auto bytes = goodStoreBytes(scratch);
         // An SQLite file opens with a 100-byte header. Keeping it and replacing the rest makes a
         // file that still presents itself as a database but has no sound page, hence "damaged"
         // and not "not a database".
         auto tail = storetest::noise(bytes.size() - 100, 77);
         std::copy(tail.begin(), tail.end(), bytes.begin() + 100);
         writeBytes(store, bytes);
       },
       "was damaged"},
      {"TruncatedToItsHeader",
       [](const fs::path& store, const fs::path& scratch) {
         auto bytes = goodStoreBytes(scratch);
         // Only the header is left, which promises pages that are no longer there.
         bytes.resize(100);
         writeBytes(store, bytes);
       },
       "was damaged"},
      {"TruncatedToHalf",
       [](const fs::path& store, const fs::path& scratch) {
         auto bytes = goodStoreBytes(scratch);
         bytes.resize(bytes.size() / 2);
         writeBytes(store, bytes);
       },
       "was damaged"},
      {"TruncatedMidPage",
       [](const fs::path& store, const fs::path& scratch) {
         auto bytes = goodStoreBytes(scratch);
         // SQLite's page sizes are powers of two from 512 up, so taking off 1000 bytes never ends
         // on a page boundary: the last page is left incomplete.
         bytes.resize(bytes.size() - 1000);
         writeBytes(store, bytes);
       },
       "was damaged"},
      {"ForeignDefaultsTable",
       [](const fs::path& store, const fs::path&) {
         // The table's name is right and its columns are not, so a check by name alone would take
         // this file for ours.
         runSql(store, "CREATE TABLE defaults (a INTEGER, b INTEGER); INSERT INTO defaults VALUES (1, 2);");
       },
       "was a database of some other program"},
      // The store's shape: anything but our one table, made as we make it, is another program's file
      // (or was changed by one), which writes would change, or fail on, or be undone by.
      {"ADatabaseOfNotes",
       [](const fs::path& store, const fs::path&) {
         runSql(store, "CREATE TABLE notes (text TEXT); INSERT INTO notes VALUES ('kept'); PRAGMA user_version=7;");
       },
       "was a database of some other program"},
      {"AnotherTableBesideOurs", [](const fs::path& store, const fs::path&) { runSql(store, (kOurs + "; CREATE TABLE notes (text TEXT)").c_str()); },
       "was a database of some other program"},
      {"AnotherVersion", [](const fs::path& store, const fs::path&) { runSql(store, (kOurs + "; PRAGMA user_version=7").c_str()); },
       "was a database of some other program"},
      {"DefaultsWithACheck",
       [](const fs::path& store, const fs::path&) {
         // Key and value look like ours, but a value of length 2 or more would be refused on
         // writing.
         runSql(store, "CREATE TABLE defaults (key TEXT PRIMARY KEY NOT NULL, value BLOB CHECK (length(value) < 2))");
       },
       "was a database of some other program"},
      {"DefaultsWithUniqueValues",
       [](const fs::path& store, const fs::path&) { runSql(store, "CREATE TABLE defaults (key TEXT PRIMARY KEY NOT NULL, value BLOB UNIQUE)"); },
       "was a database of some other program"},
      {"DefaultsWithAnotherColumnNotNull",
       [](const fs::path& store, const fs::path&) {
         // An insert that gives just key and value would fail here, as owner has no default.
         runSql(store, "CREATE TABLE defaults (key TEXT PRIMARY KEY NOT NULL, value BLOB, owner TEXT NOT NULL)");
       },
       "was a database of some other program"},
      {"DefaultsWithoutAKey", [](const fs::path& store, const fs::path&) { runSql(store, "CREATE TABLE defaults (key TEXT, value BLOB)"); },
       "was a database of some other program"},
      {"DefaultsAView",
       [](const fs::path& store, const fs::path&) {
         // A SELECT of key and value works on this view just as on our table, but SQLite refuses
         // an INSERT into a plain view.
         runSql(store, "CREATE TABLE t (key TEXT, value BLOB); CREATE VIEW defaults AS SELECT key, value FROM t");
       },
       "was a database of some other program"},
      {"DefaultsAVirtualTable",
       [](const fs::path& store, const fs::path&) { runSql(store, "CREATE VIRTUAL TABLE defaults USING fts5(key, value)"); },
       "was a database of some other program"},
      {"ATriggerThatIgnoresWrites",
       [](const fs::path& store, const fs::path&) {
         // RAISE(IGNORE) drops the row without reporting an error, so a write would seem to
         // succeed and be lost.
         runSql(store, (kOurs + "; CREATE TRIGGER keep BEFORE INSERT ON defaults BEGIN SELECT RAISE(IGNORE); END").c_str());
       },
       "was a database of some other program"},
      {"ATriggerThatDeletesWrites",
       [](const fs::path& store, const fs::path&) {
         // Here the insert does happen, and then the whole table is emptied, the new row included.
         runSql(store, (kOurs + "; CREATE TRIGGER gone AFTER INSERT ON defaults BEGIN DELETE FROM defaults; END").c_str());
       },
       "was a database of some other program"},
      {"FolderInTheWay",
       [](const fs::path& store, const fs::path&) {
         fs::create_directory(store);
         // The file inside lets the test see that the folder was moved with its contents and not
         // replaced by an empty one.
         writeBytes(store / "keep-me", {1, 2, 3});
       },
       "was a folder, not a database"},
  };
  return files;
}

// GoogleTest finds this by argument-dependent lookup and prints the row's name in its messages
// instead of the struct's raw bytes.
void PrintTo(const BadFile& file, std::ostream* out) { *out << file.name; }

class BadStoreTest : public ::testing::TestWithParam<BadFile> {
 protected:
  ScratchFolder folder;
  // Built from folder, so it has to be declared after it: members are initialised in the order of
  // declaration.
  fs::path store = folder.path() / kName;
  fs::path scratch = folder.path() / "scratch";
  void SetUp() override { fs::create_directory(scratch); }
};

TEST_P(BadStoreTest, IsKeptAsideUnchangedAndANewStoreBegins) {
  GetParam().make(store, scratch);
  const bool wasFolder = fs::is_directory(store);
  // Taken before the store is opened, since opening moves the file away. A folder has no bytes of
  // its own to compare; its keep-me file is checked instead.
  const auto before = wasFolder ? std::vector<std::uint8_t>{} : readBytes(store);

  testing::internal::CaptureStderr();
  // The notice is printed during construction, so that has to happen between the two capture
  // calls. The optional lets the store outlive the capture and still be closed before the relaunch
  // below.
  std::optional<UserDefaults> defaults(std::in_place, store);
  const std::string printed = testing::internal::GetCapturedStderr();

  const auto aside = storetest::filesStartingWith(folder.path(), kName + ".bad-");
  // Stops the test here if it fails, because aside[0] is used from now on.
  ASSERT_EQ(aside.size(), 1u) << defaults->notice();
  EXPECT_EQ(defaults->notice(), "pellimore: the settings store " + store.string() + " " + GetParam().what +
                                    "; kept it as " + aside[0].string() + " and started a new one");
  // Compares everything that was captured, so a second line or a repeated notice would fail.
  EXPECT_EQ(printed, defaults->notice() + "\n");  // told once
  EXPECT_TRUE(defaults->isPersistent());
  if (wasFolder) {
    EXPECT_EQ(readBytes(aside[0] / "keep-me"), (std::vector<std::uint8_t>{1, 2, 3}));
  } else {
    EXPECT_EQ(readBytes(aside[0]), before);
  }
  const auto name = aside[0].filename().string();
  // The time stamp differs from run to run, so only the length is compared: 16 characters of name,
  // 5 of ".bad-" and 15 of date and time make 36.
  EXPECT_EQ(name.size(), (kName + ".bad-YYYYmmdd-HHMMSS").size()) << name;

  // The new store starts empty, saves, and is good at the next launch.
  EXPECT_TRUE(defaults->entries().empty());
  defaults->setInteger(2, "Mossvarentil");
  EXPECT_TRUE(defaults->synchronize());
  // Closes the store, so that the next one has to read the value from the file.
  defaults.reset();
  UserDefaults relaunched(store);
  EXPECT_EQ(relaunched.notice(), "");
  EXPECT_EQ(relaunched.integerForKey("Mossvarentil"), 2);
  // Still one: the relaunch took the new store as good and set nothing more aside.
  EXPECT_EQ(storetest::filesStartingWith(folder.path(), kName + ".bad-").size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Files, BadStoreTest, ::testing::ValuesIn(badFiles()),
                         [](const auto& info) { return std::string(info.param.name); });

class StoreEdgeTest : public ::testing::Test {
 protected:
  ScratchFolder folder;
  fs::path store = folder.path() / kName;
};

TEST_F(StoreEdgeTest, EachBadFileGetsItsOwnAsideName) {
  for (std::uint32_t seed : {1u, 2u, 3u}) {
    // A different seed gives different bytes, so the kept files can be told apart. The three
    // rounds can fall within one second, in which case a time stamp in seconds would not be enough
    // to keep their names distinct.
    writeBytes(store, storetest::noise(2000, seed));
    UserDefaults defaults(store);
    EXPECT_TRUE(defaults.isPersistent());
  }
  const auto aside = storetest::filesStartingWith(folder.path(), kName + ".bad-");
  ASSERT_EQ(aside.size(), 3u);
  std::vector<std::vector<std::uint8_t>> kept;
  // The order of the kept files is not relied on: their contents are collected and each seed's
  // bytes are looked up among them.
  for (const auto& file : aside) kept.push_back(readBytes(file));
  for (std::uint32_t seed : {1u, 2u, 3u})
    EXPECT_NE(std::find(kept.begin(), kept.end(), storetest::noise(2000, seed)), kept.end()) << seed;
}

TEST_F(StoreEdgeTest, TheWalOfABadFileGoesAsideWithIt) {
  // Left beside the new store, an old WAL could be replayed into it; kept with its file, it stays useful.
  writeBytes(store, storetest::noise(4096));
  // SQLite looks for a write-ahead log under the database's own name plus "-wal", which is why a
  // new store at the same path would meet this one.
  writeBytes(store.string() + "-wal", storetest::noise(1000, 5));
  {
    UserDefaults defaults(store);
    EXPECT_TRUE(defaults.isPersistent()) << defaults.notice();
    defaults.setInteger(2, "Mossvarentil");
    EXPECT_TRUE(defaults.synchronize());
  }
  const auto kept = storetest::filesStartingWith(folder.path(), kName + ".bad-");
  const auto keptWal = std::find_if(kept.begin(), kept.end(), [](const fs::path& p) { return p.string().ends_with("-wal"); });
  ASSERT_NE(keptWal, kept.end());
  EXPECT_EQ(readBytes(*keptWal), storetest::noise(1000, 5));
  // Cutting the 4 characters of "-wal" off the log's name must give the kept database's name. As
  // long as the two match, SQLite can still pair them.
  EXPECT_EQ(readBytes(keptWal->string().substr(0, keptWal->string().size() - 4)), storetest::noise(4096));
  EXPECT_EQ(UserDefaults(store).integerForKey("Mossvarentil"), 2);
}

TEST_F(StoreEdgeTest, AnEmptyFileIsAnEmptyStore) {
  // SQLite treats a file of zero bytes as a database with nothing in it, so this is no bad file:
  // no notice, and the store saves in place.
  writeBytes(store, {});
  UserDefaults defaults(store);
  EXPECT_EQ(defaults.notice(), "");
  EXPECT_TRUE(defaults.isPersistent());
  defaults.setInteger(3, "Mossvarentil");
  EXPECT_TRUE(defaults.synchronize());
  EXPECT_EQ(UserDefaults(store).integerForKey("Mossvarentil"), 3);
}

// Leaves `store` as a crash would: the last commit only in the WAL, not yet copied into the file.
void writeLeavingTheWal(const fs::path& store, long long counter) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(store.c_str(), &db), SQLITE_OK);
  // Closing the last connection would normally copy the WAL into the file and delete it. This has
  // to be set before the close, or there would be no leftover log to test.
  sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
  // The journal mode comes first so that the insert is committed to the log. The table is not
  // created here: a store must have been made and closed at this path before.
  const std::string sql = "PRAGMA journal_mode=WAL; INSERT OR REPLACE INTO defaults VALUES ('Mossvarentil', " +
                          std::to_string(counter) + ");";
  EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
  sqlite3_close(db);
}

TEST_F(StoreEdgeTest, AStoreLeftWithItsWalReadsTheLastCommit) {
  {
    UserDefaults defaults(store);
    defaults.setInteger(2, "Mossvarentil");
    ASSERT_TRUE(defaults.synchronize());
  }
  // The file itself holds 2 and the log holds 3, so reading 2 below would mean that the log had
  // been passed over.
  writeLeavingTheWal(store, 3);
  ASSERT_TRUE(fs::exists(store.string() + "-wal"));
  UserDefaults defaults(store);
  EXPECT_EQ(defaults.notice(), "");
  EXPECT_EQ(defaults.integerForKey("Mossvarentil"), 3);
}

// Where nothing can be written, the store runs in memory: reads and writes work for this launch only.
void expectRunsInMemory(UserDefaults& defaults, const std::string& noticeStart) {
  EXPECT_FALSE(defaults.isPersistent());
  // rfind with position 0 tests for a prefix. Callers pass just the start because some notices go
  // on with a reason in brackets that is not compared.
  EXPECT_EQ(defaults.notice().rfind(noticeStart, 0), 0u) << defaults.notice();
  EXPECT_TRUE(defaults.notice().ends_with("; running without saving")) << defaults.notice();
  // Overwrites the value in memory with 2, so callers check what was read from the file before
  // they call this helper.
  defaults.setInteger(2, "Mossvarentil");
  EXPECT_FALSE(defaults.synchronize());
  EXPECT_EQ(defaults.integerForKey("Mossvarentil"), 2);  // still readable after the failed write-out
}

// A file SQLite keeps beside the store that is not a plain file of its own (a symbolic link into another
// file, a folder) is never followed nor moved: the store is read as its own file holds it, nothing is
// written, and the notice names the file.
TEST_F(StoreEdgeTest, AFileBesideTheStoreThatIsNoPlainFileIsNeverUsed) {
  // In `told`, STORE marks the place of the store's path, which is known only once the row's
  // scratch folder exists.
  const struct {
    const char* suffix;
    bool link;  // else a folder
    const char* told;
  } rows[] = {
      {"-wal", true, "its write-ahead log STORE-wal is a symbolic link, which is not followed"},
      {"-shm", true, "its shared-memory index STORE-shm is a symbolic link, which is not followed"},
      {"-journal", true, "its rollback journal STORE-journal is a symbolic link, which is not followed"},
      {"-wal", false, "its write-ahead log STORE-wal is a folder, which is not followed"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(row.suffix) + (row.link ? " link" : " folder"));
    // A fresh folder for each row, so that one row's link or folder cannot be found beside the
    // next row's store.
    ScratchFolder scratch;
    const fs::path file = scratch.path() / kName, target = scratch.path() / "target";
    {
      UserDefaults defaults(file);
      defaults.setInteger(4, "Mossvarentil");
      ASSERT_TRUE(defaults.synchronize());
    }
    const auto before = readBytes(file);
    writeBytes(target, {'t'});
    const fs::path beside = file.string() + row.suffix;
    if (row.link) fs::create_symlink(target, beside);
    else fs::create_directory(beside);
    std::string told = row.told;
    // 5 is the length of "STORE"; the suffix after it stays, giving the full name of the file
    // beside the store.
    told.replace(told.find("STORE"), 5, file.string());
    {
      UserDefaults defaults(file);
      EXPECT_EQ(defaults.notice(), "pellimore: the settings store " + file.string() + " is read as its own file holds it: " +
                                       told + "; running without saving");
      EXPECT_EQ(defaults.integerForKey("Mossvarentil"), 4);
      // Comes after the check for 4, as it sets the value to 2 in memory; the file must keep its
      // old bytes all the same.
      expectRunsInMemory(defaults, "pellimore: the settings store ");
    }
    EXPECT_EQ(readBytes(file), before);
    // The target holds a single 't', so any write through the link would show here.
    EXPECT_EQ(readBytes(target), (std::vector<std::uint8_t>{'t'}));
    EXPECT_EQ(row.link ? fs::is_symlink(beside) : fs::is_directory(beside), true);
    EXPECT_TRUE(storetest::filesStartingWith(scratch.path(), kName + ".bad-").empty());
  }
  // With no store beside it, none is begun.
  ScratchFolder scratch;
  const fs::path file = scratch.path() / kName;
  // The link points at nothing yet. Had it been followed for writing, the target would have come
  // into being, which the last check rules out.
  fs::create_symlink(scratch.path() / "target", file.string() + "-wal");
  UserDefaults defaults(file);
  EXPECT_EQ(defaults.notice(), "pellimore: the settings store " + file.string() + " is not used: its write-ahead log " +
                                   file.string() + "-wal is a symbolic link, which is not followed; running without saving");
  EXPECT_FALSE(fs::exists(file));
  EXPECT_FALSE(fs::exists(scratch.path() / "target"));
}

TEST_F(StoreEdgeTest, AFileWhereTheFolderShouldBeMeansRunningInMemory) {
  // Works for root too: no permission can make a regular file hold a folder.
  const fs::path blocker = folder.path() / "pellimore";
  writeBytes(blocker, {'x'});
  const fs::path inside = blocker / kName;
  testing::internal::CaptureStderr();
  UserDefaults defaults(inside);
  const std::string printed = testing::internal::GetCapturedStderr();
  // What follows the bracket is the reason for the failure; it is left uncompared.
  expectRunsInMemory(defaults, "pellimore: the settings store " + inside.string() + " cannot be written (");
  EXPECT_EQ(printed, defaults.notice() + "\n");
  EXPECT_EQ(readBytes(blocker), (std::vector<std::uint8_t>{'x'}));
}

TEST_F(StoreEdgeTest, AFifoInTheWayIsLeftAloneWithoutBlocking) {
  // Opening a FIFO for reading normally waits until someone opens it for writing. Nobody does
  // here, so a store that simply opened the path would hang the test.
  ASSERT_EQ(::mkfifo(store.c_str(), 0600), 0);
  UserDefaults defaults(store);
  expectRunsInMemory(defaults, "pellimore: the settings store " + store.string() + " is not a regular file");
  EXPECT_TRUE(fs::is_fifo(store));
}

TEST_F(StoreEdgeTest, NoPathMeansRunningInMemory) {
  UserDefaults defaults{fs::path{}};
  expectRunsInMemory(defaults, "pellimore: no place was given for the settings store");
}

// Root passes every permission check through three capabilities; this thread lays them down (they stay
// permitted and come back afterwards), so that a CI running as root checks what a user meets.
class WithoutPermissionOverrides {
 public:
  WithoutPermissionOverrides() {
    // If the present state cannot be read, nothing is changed and m_ok stays false, so the
    // destructor will not write back a state that was never read.
    if (!get(m_saved)) return;
    std::array<__user_cap_data_struct, 2> lowered = m_saved;
    // A capability's number picks a 32-bit word and a bit in it: CAP_FOWNER is 3, so word 0, bit
    // 3. Only the effective set is cleared; with the permitted set left alone, the thread may
    // raise the three again later.
    for (int cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER}) lowered[cap / 32].effective &= ~(1u << (cap % 32));
    m_ok = set(lowered);
  }
  ~WithoutPermissionOverrides() {
    if (m_ok) set(m_saved);
  }
  // A copy would restore the capabilities when it was destroyed, while the first object was still
  // meant to hold them down.
  WithoutPermissionOverrides(const WithoutPermissionOverrides&) = delete;
  WithoutPermissionOverrides& operator=(const WithoutPermissionOverrides&) = delete;
  [[nodiscard]] bool ok() const { return m_ok; }

 private:
  static bool get(std::array<__user_cap_data_struct, 2>& data) {
    // Version 3 of the interface carries 64 capabilities in two structs, hence the arrays of 2.
    // The pid 0 means the calling thread.
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    return ::syscall(SYS_capget, &header, data.data()) == 0;
  }
  static bool set(std::array<__user_cap_data_struct, 2>& data) {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    return ::syscall(SYS_capset, &header, data.data()) == 0;
  }
  std::array<__user_cap_data_struct, 2> m_saved{};
  bool m_ok = false;
};

class PermissionTest : public StoreEdgeTest {
 protected:
  void SetUp() override {
    // An ordinary user meets the permission checks anyway, so m_lowered stays empty and the test
    // runs as it is.
    if (::geteuid() != 0) return;
    m_lowered.emplace();
    // Skips instead of failing: with root's overrides still in force, the permissions set by the
    // tests would hold nothing back.
    if (!m_lowered->ok()) GTEST_SKIP() << "running as root, and root's permission overrides cannot be laid down";
  }
  void TearDown() override { m_lowered.reset(); }  // before the scratch folder is removed

 private:
  std::optional<WithoutPermissionOverrides> m_lowered;
};

TEST_F(PermissionTest, AReadOnlyFolderMeansRunningInMemory) {
  // Reading and entering the folder stay allowed, but without the write right no file can be
  // created, renamed or removed in it.
  fs::permissions(folder.path(), fs::perms::owner_read | fs::perms::owner_exec);
  UserDefaults defaults(store);
  expectRunsInMemory(defaults, "pellimore: the settings store " + store.string() + " cannot be written (");
  EXPECT_FALSE(fs::exists(store));
}

TEST_F(PermissionTest, AGoodStoreInAReadOnlyFolderIsStillRead) {
  {
    UserDefaults defaults(store);
    defaults.setInteger(3, "Mossvarentil");
    ASSERT_TRUE(defaults.synchronize());
  }
  const auto before = readBytes(store);
  fs::permissions(folder.path(), fs::perms::owner_read | fs::perms::owner_exec);
  UserDefaults defaults(store);
  // Asked before expectRunsInMemory, which sets the same key to 2.
  EXPECT_EQ(defaults.integerForKey("Mossvarentil"), 3) << defaults.notice();
  expectRunsInMemory(defaults, "pellimore: the settings store " + store.string() + " cannot be written (");
  EXPECT_EQ(readBytes(store), before);
}

// Its WAL and -shm being there already, SQLite needs no new file, so the store is even written.
TEST_F(PermissionTest, AStoreWithItsWalInAReadOnlyFolderIsReadAndWritten) {
  {
    UserDefaults defaults(store);
    defaults.setInteger(2, "Mossvarentil");
    ASSERT_TRUE(defaults.synchronize());
  }
  // The value 4 is in the log alone, so reading it proves that the log is used even though the
  // folder is closed to new files.
  writeLeavingTheWal(store, 4);
  fs::permissions(folder.path(), fs::perms::owner_read | fs::perms::owner_exec);
  {
    UserDefaults defaults(store);
    EXPECT_EQ(defaults.notice(), "");
    EXPECT_EQ(defaults.integerForKey("Mossvarentil"), 4);
    defaults.setInteger(5, "Mossvarentil");
    EXPECT_TRUE(defaults.synchronize());
  }
  // A second opening after the block has closed the first shows that 5 was saved and not just held
  // in memory.
  EXPECT_EQ(UserDefaults(store).integerForKey("Mossvarentil"), 5);
}

TEST_F(PermissionTest, AReadOnlyStoreIsReadButNotWritten) {
  {
    UserDefaults defaults(store);
    defaults.setInteger(4, "Mossvarentil");
    ASSERT_TRUE(defaults.synchronize());
  }
  // This time the file is closed to writing and the folder stays open, so the failure comes from
  // the store itself.
  fs::permissions(store, fs::perms::owner_read);
  UserDefaults defaults(store);
  EXPECT_EQ(defaults.integerForKey("Mossvarentil"), 4) << defaults.notice();
  expectRunsInMemory(defaults, "pellimore: the settings store " + store.string() + " cannot be written (");
}

TEST_F(PermissionTest, AnUnreadableStoreIsLeftWhereItIs) {
  writeBytes(store, storetest::noise(3000));
  fs::permissions(store, fs::perms::none);
  UserDefaults defaults(store);
  expectRunsInMemory(defaults, "pellimore: the settings store " + store.string() + " cannot be read (");
  // The folder would allow a move, yet none is made: a file that cannot be read has not been found
  // to be bad.
  EXPECT_TRUE(storetest::filesStartingWith(folder.path(), kName + ".bad-").empty());
  // The right to read is given back so that the test itself can compare the bytes.
  fs::permissions(store, fs::perms::owner_read);
  EXPECT_EQ(readBytes(store), storetest::noise(3000));
}

TEST_F(PermissionTest, AGarbageFileThatCannotBeMovedIsKeptAndWeRunInMemory) {
  writeBytes(store, storetest::noise(3000));
  // Renaming needs the right to write in the folder, so the garbage is recognised but has to stay
  // where it is, and no new store can take its place.
  fs::permissions(folder.path(), fs::perms::owner_read | fs::perms::owner_exec);
  UserDefaults defaults(store);
  expectRunsInMemory(defaults, "pellimore: the settings store " + store.string() +
                                   " was not a database and cannot be moved aside (");
  EXPECT_EQ(readBytes(store), storetest::noise(3000));
}

}  // namespace
