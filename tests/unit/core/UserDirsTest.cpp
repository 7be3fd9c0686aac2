// SPDX-License-Identifier: GPL-3.0-or-later
// Where the settings store, the address book and the photo album are by default, under one
// environment after another (each in a process of its own: the folders are looked up once).
#include <gtest/gtest.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/Files.h"
#include "tests/support/TestNames.h"

namespace {

namespace fs = std::filesystem;
using testsupport::ScratchFolder;

// Starts a small program under one environment after another and compares the paths it prints, and
// what it writes to standard error, with the XDG rules. printUserDirs passes on nothing but PATH
// and the given values, sends both streams to files, waits for the program to end and then reads
// them back. The table test may first write a user-dirs.dirs under a scratch home, and a last test
// covers a HOME that cannot be used. The printed lines come in a fixed order: settings, contacts,
// photos.
struct Printed {
  std::vector<std::string> lines;
  std::string err;
};

// Runs the printer with exactly `env` (plus PATH), standard output and error into `dir`.
Printed printUserDirs(const std::map<std::string, std::string>& env, const fs::path& dir) {
  std::vector<std::string> entries{"PATH=/usr/bin:/bin"};
  for (const auto& [k, v] : env) entries.push_back(k + "=" + v);
  std::vector<char*> envp;
  // The pointers lead into the strings of entries, so they are taken after the last push_back: a
  // growing vector would move the strings and leave them dangling.
  for (auto& e : entries) envp.push_back(e.data());
  // posix_spawn finds the end of the environment by this null pointer.
  envp.push_back(nullptr);
  std::string program = PELLIMORE_USER_DIRS_BINARY;
  char* argv[] = {program.data(), nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  const fs::path out = dir / "out.txt", err = dir / "err.txt";
  // O_TRUNC lets several runs share one folder: each starts with empty files, so no output of an
  // earlier run is read again.
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  pid_t pid = 0;
  const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv, envp.data());
  posix_spawn_file_actions_destroy(&actions);
  // posix_spawn returns its error number instead of setting errno, so the result itself is tested.
  if (rc != 0) throw std::runtime_error("cannot start " + program);
  int status = 0;
  ::waitpid(pid, &status, 0);
  Printed printed;
  const auto text = testsupport::readBytes(out);
  std::string line;
  for (char c : text) {
    // A line counts once its newline is seen, and the exchange leaves the buffer empty for the
    // next. Two newlines in a row give an empty line, and text after the last newline is not
    // listed.
    if (c == '\n') printed.lines.push_back(std::exchange(line, {}));
    else line += c;
  }
  const auto e = testsupport::readBytes(err);
  printed.err.assign(e.begin(), e.end());
  return printed;
}

// One environment with the output it must give. Without userDirs no user-dirs.dirs is written at
// all, which differs from a file that lacks a Pictures entry.
struct DirsCase {
  const char* what;
  std::map<std::string, std::string> env;   // "~" stands for the scratch home
  std::optional<std::string> userDirs;      // the text of ~/.config/user-dirs.dirs (or $XDG_CONFIG_HOME's)
  std::vector<std::string> expected;        // settings, contacts, photos ("~" the home)
  std::string err;                          // the one line said, if any
};

// GoogleTest finds this by argument type and shows the row by its name in a failure, not as raw
// bytes.
void PrintTo(const DirsCase& c, std::ostream* os) { *os << c.what; }

class UserDirs : public testing::TestWithParam<DirsCase> {};

// Just a leading "~" is replaced: with the home /tmp/a/home, "~/cfg" becomes /tmp/a/home/cfg,
// while "cfg" and "/srv/photos" stay as they are.
std::string expand(const std::string& s, const std::string& home) {
  return s.starts_with("~") ? home + s.substr(1) : s;
}

TEST_P(UserDirs, FollowTheXdgRules) {
  const DirsCase& c = GetParam();
  ScratchFolder scratch;
  const std::string home = (scratch / "home").string();
  fs::create_directories(home);
  std::map<std::string, std::string> env;
  for (const auto& [k, v] : c.env) env[k] = expand(v, home);
  if (c.userDirs) {
    // The file goes where the program should look for it: an empty or relative XDG_CONFIG_HOME
    // does not count, so it then lands in .config under the home.
    const fs::path config = env.contains("XDG_CONFIG_HOME") && env["XDG_CONFIG_HOME"].starts_with("/")
                                ? fs::path(env["XDG_CONFIG_HOME"])
                                : fs::path(home) / ".config";
    fs::create_directories(config);
    testsupport::writeText(config / "user-dirs.dirs", *c.userDirs);
  }
  const Printed printed = printUserDirs(env, scratch.path());
  std::vector<std::string> expected;
  for (const auto& e : c.expected) expected.push_back(expand(e, home));
  EXPECT_EQ(printed.lines, expected);
  EXPECT_EQ(printed.err, c.err);
}

// These are std::string so that a literal can be joined to them with a plus, which two literals do
// not allow.
const std::string kSettings = "/pellimore/defaults.sqlite3", kContacts = "/pellimore/contacts.vcf";

INSTANTIATE_TEST_SUITE_P(
    Rows, UserDirs,
    testing::Values(
        DirsCase{"only HOME", {{"HOME", "~"}}, std::nullopt,
                 {"~/.config" + kSettings, "~/.local/share" + kContacts, "~/Pictures"}, ""},
        DirsCase{"XDG_CONFIG_HOME and XDG_DATA_HOME", {{"HOME", "~"}, {"XDG_CONFIG_HOME", "~/cfg"}, {"XDG_DATA_HOME", "~/data"}},
                 std::nullopt, {"~/cfg" + kSettings, "~/data" + kContacts, "~/Pictures"}, ""},
        DirsCase{"empty XDG values", {{"HOME", "~"}, {"XDG_CONFIG_HOME", ""}, {"XDG_DATA_HOME", ""}}, std::nullopt,
                 {"~/.config" + kSettings, "~/.local/share" + kContacts, "~/Pictures"}, ""},
        DirsCase{"relative XDG values are ignored with one line each",
                 {{"HOME", "~"}, {"XDG_CONFIG_HOME", "cfg"}, {"XDG_DATA_HOME", "data"}}, std::nullopt,
                 {"~/.config" + kSettings, "~/.local/share" + kContacts, "~/Pictures"},
                 "pellimore: XDG_CONFIG_HOME is not an absolute path (cfg); it is ignored\n"
                 "pellimore: XDG_DATA_HOME is not an absolute path (data); it is ignored\n"},
        DirsCase{"the Pictures folder of user-dirs.dirs",
                 {{"HOME", "~"}}, "XDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_PICTURES_DIR=\"$HOME/Bilder\"\n",
                 {"~/.config" + kSettings, "~/.local/share" + kContacts, "~/Bilder"}, ""},
        DirsCase{"user-dirs.dirs under XDG_CONFIG_HOME", {{"HOME", "~"}, {"XDG_CONFIG_HOME", "~/cfg"}},
                 "XDG_PICTURES_DIR=\"/srv/photos\"\n", {"~/cfg" + kSettings, "~/.local/share" + kContacts, "/srv/photos"}, ""},
        DirsCase{"a commented-out Pictures folder", {{"HOME", "~"}}, "# XDG_PICTURES_DIR=\"$HOME/Nope\"\n",
                 {"~/.config" + kSettings, "~/.local/share" + kContacts, "~/Pictures"}, ""}),
    [](const testing::TestParamInfo<DirsCase>& info) { return testsupport::testName(info.param.what); });

// A relative or empty HOME would put the store wherever the app was started: it is ignored (a relative
// one with one line) and the home of the user database is used, as with no HOME at all.
TEST(UserDirsHome, ARelativeOrEmptyHomeIsIgnoredLikeAMissingOne) {
  ScratchFolder scratch;
  // With no entries the program sees PATH alone, so this run sets the paths the other two must
  // match.
  const Printed missing = printUserDirs({}, scratch.path());
  const Printed relative = printUserDirs({{"HOME", "somewhere/relative"}}, scratch.path());
  const Printed empty = printUserDirs({{"HOME", ""}, {"XDG_CONFIG_HOME", ""}, {"XDG_DATA_HOME", ""}}, scratch.path());
  // An assertion, since the first line is indexed below and must exist.
  ASSERT_EQ(missing.lines.size(), 3u);
  EXPECT_EQ(relative.lines, missing.lines);
  EXPECT_EQ(empty.lines, missing.lines);
  EXPECT_EQ(empty.err, "");
  EXPECT_TRUE(missing.lines[0].starts_with("/")) << missing.lines[0];
  EXPECT_EQ(relative.err, "pellimore: HOME is not an absolute path (somewhere/relative); it is ignored\n");
  EXPECT_EQ(missing.err, "");
}

}  // namespace
