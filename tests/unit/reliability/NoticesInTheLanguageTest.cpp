// SPDX-License-Identifier: GPL-3.0-or-later
// The lines on standard error read in the user's language, with the names and numbers they carry in
// place: one row a mistake, each run in German and in French; and the trace stays English. The
// system's own words in a line (strerror's, SQLite's) are left out of the rows: they follow the
// system's catalogues, not ours.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/store/UserDefaults.h"
#include "tests/support/Files.h"
#include "tests/unit/reliability/RunProgram.h"

namespace {

namespace fs = std::filesystem;
using testsupport::ScratchFolder;

// Runs the built program as a child process under a chosen LANGUAGE and compares what it writes
// with expected text. For each row the first test calls make, runs the program through runIn, then
// calls line with the same scratch folder, so the paths in the arguments and in the expected
// message agree. The second test leaves the table aside and compares the standard output of two
// full runs, which share their paths so that only the language differs.
struct NoticeRow {
  const char* what;
  // Makes what the run needs in the scratch folder; gives the arguments.
  std::function<std::vector<std::string>(const fs::path& scratch)> make;
  int status;
  // The line on standard error for a language: its start and its end (what lies between, the time in a
  // name, is not compared).
  std::function<std::pair<std::string, std::string>(const std::string& language, const fs::path& scratch)> line;
};

// runProgram passes on the test's own environment and has no parameter for another, so the
// language is set by starting env in front of the program. Each run in the same folder overwrites
// the captured output files; use the returned strings.
reliability_test::Finished runIn(const std::string& language, const std::vector<std::string>& args, const fs::path& scratch) {
  // Settings inherited from the machine are unset first so that they cannot decide the language.
  // env is given by its full path because posix_spawn does not search PATH.
  std::vector<std::string> argv{"/usr/bin/env", "-u", "LC_ALL", "-u", "LC_MESSAGES", "-u", "LANG", "LANGUAGE=" + language, PELLIMORE_BINARY};
  argv.insert(argv.end(), args.begin(), args.end());
  return reliability_test::runProgram(argv, scratch);
}

// Every string ends with an empty one, so the whole line is compared through its start alone.
std::pair<std::string, std::string> whole(const std::string& line) { return {line, ""}; }

// The table is built once, on the first call. Its functions capture nothing and are handed the
// scratch folder, which does not exist until a row runs.
const std::vector<NoticeRow>& rows() {
  static const std::vector<NoticeRow> kRows = {
      {"a mistaken flag", [](const fs::path&) { return std::vector<std::string>{"--bogus"}; }, 2,
       [](const std::string& l, const fs::path&) {
         return whole(l == "de" ? "pellimore: unbekannte Option „--bogus“ (pellimore --help listet die Optionen auf)\n"
                                : "pellimore: option inconnue « --bogus » (pellimore --help donne la liste des options)\n");
       }},
      {"a flag's bad value", [](const fs::path&) { return std::vector<std::string>{"--scale=3"}; }, 2,
       [](const std::string& l, const fs::path&) {
         return whole(l == "de" ? "pellimore: --scale nimmt 1 oder 2, nicht „3“ (pellimore --help listet die Optionen auf)\n"
                                : "pellimore: --scale accepte 1 ou 2, pas « 3 » (pellimore --help donne la liste des options)\n");
       }},
      {"a resource folder that is not there",
       [](const fs::path& s) { return std::vector<std::string>{"--headless", "--resources", (s / "nowhere").string()}; }, 2,
       [](const std::string& l, const fs::path& s) {
         const std::string dir = (s / "nowhere").string();
         return whole(l == "de" ? "pellimore: --resources " + dir + ": diesen Ordner gibt es nicht\n"
                                : "pellimore: --resources " + dir + " : ce dossier n'existe pas\n");
       }},
      {"a folder named as the script",
       [](const fs::path& s) {
         fs::create_directories(s / "scripts");
         return std::vector<std::string>{"--headless", "--script", (s / "scripts").string()};
       },
       2,
       [](const std::string& l, const fs::path& s) {
         const std::string dir = (s / "scripts").string();
         return whole(l == "de" ? "pellimore: das Skript " + dir + ": ist ein Ordner, keine Datei\n"
                                : "pellimore: le script " + dir + " : est un dossier, pas un fichier\n");
       }},
      {"a folder named as the settings store",
       [](const fs::path& s) {
         fs::create_directories(s / "settings");
         return std::vector<std::string>{"--headless", "--defaults", (s / "settings").string()};
       },
       2,
       [](const std::string& l, const fs::path& s) {
         const std::string dir = (s / "settings").string();
         return whole(l == "de" ? "pellimore: --defaults " + dir + " ist ein Ordner, kein Einstellungsspeicher\n"
                                : "pellimore: --defaults " + dir + " est un dossier, pas un fichier de réglages\n");
       }},
      {"a bad line of a script, named by its file and line",
       [](const fs::path& s) {
         // The misspelt command is the third line, hence the ":3:" expected below.
         testsupport::writeText(s / "bad.script", "launch\nwait 1\nwiat 2\n");
         return std::vector<std::string>{"--headless", "--script", (s / "bad.script").string()};
       },
       2,
       [](const std::string& l, const fs::path& s) {
         const std::string file = (s / "bad.script").string();
         return whole(l == "de" ? file + ":3: unbekannter Befehl „wiat“\n" : file + ":3: commande inconnue « wiat »\n");
       }},
      {"a damaged settings store",
       [](const fs::path& s) {
         const fs::path store = s / "d.sqlite3";
         {
           // The inner block ends this object's life before the file is cut short.
           kit::UserDefaults defaults(store);
           defaults.setInteger(4, "Mossvarentil");
           // EXPECT and not ASSERT: a fatal assertion returns without a value, which a function
           // returning the arguments cannot do.
           EXPECT_TRUE(defaults.synchronize());
         }
         // An SQLite header takes 100 bytes and the smallest page 512, so the file still opens
         // like a database but lacks even its first page.
         fs::resize_file(store, 100);  // its header and nothing of its pages
         testsupport::writeText(s / "launch.script", "launch\n");
         return std::vector<std::string>{"--headless", "--defaults", store.string(), "--script", (s / "launch.script").string()};
       },
       0,
       [](const std::string& l, const fs::path& s) {
         const std::string store = (s / "d.sqlite3").string();
         // The start stops at ".bad-" and the end resumes after the part of the name that varies.
         // The pair type is spelled out because a lambda cannot deduce its return type from bare
         // braces.
         if (l == "de")
           return std::pair<std::string, std::string>{"pellimore: der Einstellungsspeicher " + store + " war beschädigt; er wurde als " + store + ".bad-",
                                                      " aufbewahrt und ein neuer angelegt\n"};
         return std::pair<std::string, std::string>{"pellimore: le fichier des réglages " + store + " était endommagé ; gardé sous " + store + ".bad-",
                                                    ", un nouveau a été commencé\n"};
       }},
  };
  return kRows;
}

TEST(NoticesInTheLanguage, ReadInTheUsersLanguageWithTheirValues) {
  for (const std::string language : {"de", "fr"}) {
    for (const auto& row : rows()) {
      // A new folder for each row and language, so the French run never meets files left by the
      // German one.
      ScratchFolder scratch;
      const auto args = row.make(scratch.path());
      const auto done = runIn(language, args, scratch.path());
      const auto [start, end] = row.line(language, scratch.path());
      EXPECT_EQ(done.status, row.status) << language << ", " << row.what << ": " << done.err;
      // The size check keeps start and end from sharing characters: "ab" and "bc" would both match
      // "abc", but 3 is less than 2 + 2.
      EXPECT_TRUE(done.err.starts_with(start) && done.err.ends_with(end) && done.err.size() >= start.size() + end.size())
          << language << ", " << row.what << ":\n  got  " << done.err << "  want " << start << "…" << end;
      // Exactly one newline, so no further line can hide between the start and the end.
      EXPECT_EQ(std::count(done.err.begin(), done.err.end(), '\n'), 1) << language << ", " << row.what << ": " << done.err;
    }
  }
}

// The trace is a record, compared byte for byte: a run in German writes the same trace as one in
// English, its notices among it in English, while standard error has them in German.
TEST(NoticesInTheLanguage, TheTraceStaysEnglish) {
  ScratchFolder scratch;
  // The program's own resource folder, with a wallpaper that is no image.
  const fs::path resources = scratch.path() / "resources";
  // Two parent_path calls drop the file name and its folder: x/bin/app leads to x/share/pellimore.
  // Working on a copy leaves the built resources intact when the wallpapers are overwritten.
  fs::copy(fs::path(PELLIMORE_BINARY).parent_path().parent_path() / "share" / "pellimore", resources, fs::copy_options::recursive);
  for (const char* name : {"Wallpaper.png", "Wallpaper@2x.png", "Wallpaper@3x.png"}) testsupport::writeText(resources / name, "not an image\n");
  testsupport::writeText(scratch.path() / "launch.script", "launch\n");
  auto run = [&](const std::string& language) {
    // Both runs must begin without a store, or the second would start from what the first saved
    // and the traces could differ. Removing a file that is not there is no error.
    fs::remove(scratch.path() / "d.sqlite3");
    return runIn(language, {"--headless", "--resources", resources.string(), "--defaults", (scratch.path() / "d.sqlite3").string(),
                            "--script", (scratch.path() / "launch.script").string()},
                 scratch.path());
  };
  const auto english = run("");
  const auto german = run("de");
  // Fatal, since comparing the traces of failed runs would say nothing about language.
  ASSERT_EQ(english.status, 0) << english.err;
  ASSERT_EQ(german.status, 0) << german.err;
  EXPECT_NE(english.out.find(R"("event":"log","text":"could not read the image Wallpaper@2x.png: not a PNG or JPEG image")"), std::string::npos)
      << english.out;
  // Together with the check above, this proves that the German run's trace holds the English
  // notice too.
  EXPECT_EQ(german.out, english.out);
  EXPECT_NE(english.err.find("pellimore: could not read the image Wallpaper@2x.png: not a PNG or JPEG image\n"), std::string::npos)
      << english.err;
  // Only the sentence around the reason is translated; the reason after the colon is expected in
  // English.
  EXPECT_NE(german.err.find("pellimore: das Bild Wallpaper@2x.png konnte nicht gelesen werden: not a PNG or JPEG image\n"), std::string::npos)
      << german.err;
}

}  // namespace
