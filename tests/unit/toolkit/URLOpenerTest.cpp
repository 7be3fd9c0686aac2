// SPDX-License-Identifier: GPL-3.0-or-later
// Opening web addresses: the application reports and hands on; xdg-open gets the address as its one
// argument, only for http(s), and is reaped.
#include "platform/toolkit/URLOpener.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tests/unit/store/StoreFiles.h"
#include "platform/core/AudioOutput.h"
#include "platform/core/Clock.h"
#include "platform/core/Log.h"
#include "platform/core/Observer.h"
#include "platform/toolkit/Platform.h"
#include "tests/support/Results.h"

namespace {

namespace fs = std::filesystem;

class OrderObserver : public kit::Observer {
 public:
  std::vector<std::string>* events;
  explicit OrderObserver(std::vector<std::string>* e) : events(e) {}
  void urlOpened(const std::string& url) override { events->push_back("reported " + url); }
  void logged(const std::string& text) override { events->push_back("logged " + text); }
};

class OrderOpener : public kit::URLOpener {
 public:
  std::vector<std::string>* events;
  kit::OpenOutcome outcome;
  explicit OrderOpener(std::vector<std::string>* e) : events(e) {}
  void open(const std::string& url, kit::OpenDone done) override {
    events->push_back("opened " + url);
    done(outcome);
  }
};

// The application reports the request, opens it, and tells the caller; a failure is logged once.
TEST(ApplicationOpenURL, ReportsOpensAndTellsTheOutcome) {
  struct Case {
    kit::OpenOutcome outcome;
    std::vector<std::string> events;
  };
  const Case cases[] = {
      {{}, {"reported https://example.com/app", "opened https://example.com/app", "done 1"}},
      {kit::fail("xdg-open is not installed"),
       {"reported https://example.com/app", "opened https://example.com/app",
        "logged could not open https://example.com/app: xdg-open is not installed", "done 0"}},
  };
  for (const auto& c : cases) {
    std::vector<std::string> events;
    OrderObserver observer(&events);
    OrderOpener opener(&events);
    opener.outcome = c.outcome;
    kit::VirtualClock clock;
    kit::SilentAudioOutput audio;
    storetest::ScratchFolder folder;
    kit::PlatformConfig config;
    config.defaults = folder.path() / "defaults.sqlite3";
    kit::Platform platform(config, clock, observer, audio, opener);
    testing::internal::CaptureStderr();
    kit::Application::sharedApplication().openURL(kit::URL::URLWithString("https://example.com/app"),
                                                  [&](bool opened) { events.push_back(opened ? "done 1" : "done 0"); });
    const std::string printed = testing::internal::GetCapturedStderr();
    EXPECT_EQ(events, c.events);
    EXPECT_EQ(printed, c.outcome ? "" : "pellimore: could not open https://example.com/app: xdg-open is not installed\n");
  }
}

// Puts a fake xdg-open first on PATH that records its arguments, one call a line.
class XdgOpenTest : public ::testing::Test {
 protected:
  storetest::ScratchFolder folder;
  fs::path log = folder.path() / "calls.log";
  std::optional<std::string> oldPath;

  void SetUp() override {
    const fs::path fake = folder.path() / "xdg-open";
    std::ofstream(fake) << "#!/bin/sh\nprintf '%s|%s\\n' \"$#\" \"$1\" >> '" << log.string() << "'\n";
    fs::permissions(fake, fs::perms::owner_all);
    if (const char* path = std::getenv("PATH")) oldPath = path;
    ::setenv("PATH", (folder.path().string() + ":" + oldPath.value_or("/usr/bin:/bin")).c_str(), 1);
  }
  void TearDown() override {
    if (oldPath) ::setenv("PATH", oldPath->c_str(), 1);
    else ::unsetenv("PATH");
  }

  // Opens through a platform on the steady clock and runs its loop (a bounded while) until the outcome.
  static std::optional<kit::OpenOutcome> openAndWait(kit::XdgURLOpener& opener, const std::string& url) {
    kit::SteadyClock clock;
    kit::Observer observer;
    kit::SilentAudioOutput audio;
    storetest::ScratchFolder scratch;
    kit::PlatformConfig config;
    config.defaults = scratch.path() / "defaults.sqlite3";
    kit::Platform platform(config, clock, observer, audio, opener);
    std::optional<kit::OpenOutcome> outcome;
    opener.open(url, [&](const kit::OpenOutcome& o) { outcome = o; });
    for (int i = 0; i < 2000 && !outcome; ++i) {
      platform.runLoop().fireDueTimers();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return outcome;
  }
  void writeFake(const std::string& body) const {
    const fs::path fake = folder.path() / "xdg-open";
    std::ofstream(fake) << "#!/bin/sh\n" << body << "\n";
    fs::permissions(fake, fs::perms::owner_all);
  }

  // Waits (a bounded while) for the fake to have been called `count` times.
  std::vector<std::string> calls(std::size_t count) const {
    std::vector<std::string> lines;
    for (int i = 0; i < 500; ++i) {
      lines.clear();
      std::ifstream in(log);
      for (std::string line; std::getline(in, line);) lines.push_back(line);
      if (lines.size() >= count) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return lines;
  }
};

// Children of this process that have ended and not been reaped.
int zombieChildren() {
  int zombies = 0;
  for (const auto& entry : fs::directory_iterator("/proc")) {
    std::ifstream stat(entry.path() / "stat");
    std::string text;
    if (!std::getline(stat, text)) continue;
    const auto close = text.rfind(')');
    if (close == std::string::npos) continue;
    char state = 0;
    int parent = 0;
    if (std::sscanf(text.c_str() + close + 1, " %c %d", &state, &parent) == 2 && parent == ::getpid() &&
        state == 'Z')
      ++zombies;
  }
  return zombies;
}

TEST_F(XdgOpenTest, PassesTheAddressAsOneArgumentWithoutAShell) {
  // Characters a shell would act on reach xdg-open untouched, as its only argument.
  const std::string safe = "https://example.com/a?q=$(touch${IFS}pwned);x&y='z'`id`";
  kit::XdgURLOpener opener;
  const auto outcome = openAndWait(opener, safe);
  ASSERT_TRUE(outcome);
  EXPECT_TRUE(*outcome) << testsupport::reasonOf(*outcome);
  const auto lines = calls(1);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], "1|" + safe);
}

TEST_F(XdgOpenTest, RefusesWhatIsNotAWebAddress) {
  const std::vector<std::string> refused = {
      "file:///etc/passwd", "javascript:alert(1)", "ftp://example.com/", "-h",        "http://",
      "https://",           "https://a b",         "https://a\nb",       "itms://x", "",
      "appstream:",         "appstream:a/b",       "appstream:a b",      "appstream:x;id", "APPSTREAM:x",
  };
  kit::XdgURLOpener opener;
  for (const auto& url : refused) {
    std::optional<kit::OpenOutcome> outcome;
    opener.open(url, [&](const kit::OpenOutcome& o) { outcome = o; });
    ASSERT_TRUE(outcome) << url;
    EXPECT_FALSE(*outcome) << url;
    EXPECT_EQ(testsupport::reasonOf(*outcome), "only http:// and https:// addresses and software centre pages are opened") << url;
  }
  openAndWait(opener, "HTTP://example.com/upper");  // the scheme is not case-sensitive
  openAndWait(opener, "appstream:io.github.pellimore.Pellimore");  // a software centre's page of an app
  const auto lines = calls(2);
  EXPECT_EQ(lines, (std::vector<std::string>{"1|HTTP://example.com/upper", "1|appstream:io.github.pellimore.Pellimore"}));
}

TEST_F(XdgOpenTest, LeavesNoZombies) {
  kit::XdgURLOpener opener;
  for (int i = 0; i < 3; ++i) openAndWait(opener, "https://example.com/" + std::to_string(i));
  ASSERT_EQ(calls(3).size(), 3u);
  int zombies = 0;
  for (int i = 0; i < 500 && (zombies = zombieChildren()) > 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(zombies, 0);
}

// What xdg-open does decides the outcome: its exit status, or still running when the verdict is due.
TEST_F(XdgOpenTest, HearsWhetherThePageOpened) {
  struct Case {
    const char* fake;  // the fake's body; nullptr: no xdg-open at all
    bool opened;
    const char* problem;
  };
  const Case cases[] = {
      {"exit 0", true, ""},
      {"exit 3", false, "xdg-open found no program to open it with"},
      {"exit 4", false, "xdg-open could not open it (status 4)"},
      {"exit 127", false, "xdg-open is not installed (it comes with xdg-utils)"},  // the program it runs is gone
      {"kill -9 $$", false, "xdg-open ended by signal 9"},
      {"sleep 1", true, ""},  // a browser in the foreground: handed on
      {nullptr, false, "xdg-open is not installed (it comes with xdg-utils)"},
  };
  for (const auto& c : cases) {
    if (c.fake) {
      writeFake(c.fake);
      ::setenv("PATH", (folder.path().string() + ":" + oldPath.value_or("/usr/bin:/bin")).c_str(), 1);
    } else {
      ::setenv("PATH", folder.path().string().c_str(), 1);  // a PATH with no xdg-open on it
      fs::remove(folder.path() / "xdg-open");
    }
    kit::XdgURLOpener opener(0.2);
    const auto outcome = openAndWait(opener, "https://example.com/");
    ASSERT_TRUE(outcome) << (c.fake ? c.fake : "none");
    EXPECT_EQ(outcome->has_value(), c.opened) << (c.fake ? c.fake : "none");
    EXPECT_EQ(testsupport::reasonOf(*outcome), c.problem) << (c.fake ? c.fake : "none");
  }
}

}  // namespace

// What a failing xdg-open says (a dozen lines of its own) never reaches the user's terminal: in a window
// it goes to the journal (dropped where there is none), headless nowhere, and onto standard error only
// with --verbose.
TEST_F(XdgOpenTest, ItsOwnWordsAreDiagnostics) {
  writeFake("echo 'xdg-open: said on its output'; echo 'xdg-open: no method available' >&2; exit 4");
  struct Case {
    kit::Diagnostics where;
    const char* socket;
    bool onStandardError;
  };
  const fs::path noJournal = folder.path() / "no-journal-here";
  const Case cases[] = {
      {kit::Diagnostics::Journal, noJournal.c_str(), false},
      {kit::Diagnostics::HostOnly, noJournal.c_str(), false},
      {kit::Diagnostics::StandardError, noJournal.c_str(), true},
  };
  for (const auto& c : cases) {
    kit::routeDiagnostics(c.where, c.socket);
    kit::XdgURLOpener opener;
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    const auto outcome = openAndWait(opener, "https://example.com/rate");
    const std::string out = testing::internal::GetCapturedStdout();
    const std::string err = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(outcome);
    EXPECT_FALSE(*outcome);
    EXPECT_EQ(out, "");
    if (c.onStandardError) {
      EXPECT_EQ(err, "xdg-open: said on its output\nxdg-open: no method available\n");
    } else {
      EXPECT_EQ(err, "");
    }
  }
  kit::routeDiagnostics(kit::Diagnostics::StandardError);
}
