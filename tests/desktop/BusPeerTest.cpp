// SPDX-License-Identifier: GPL-3.0-or-later
// Every peer the app talks to on the bus, played by a fake (pellimore_fake_peer) that answers wrong
// types, values out of range, errors, huge answers or nothing at all, each on a private bus of its own.
// Whatever it answers, the client says at most one line with its fallback and the process goes on; the
// right answer is taken without a word.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include "host/window/DesktopBus.h"
#include "host/window/Haptics.h"
#include "host/window/PowerStatus.h"
#include "host/window/IdleInhibitor.h"
#include "host/window/ReminderNotice.h"
#include "host/window/SingleInstance.h"
#include "host/window/SleepInhibitor.h"
#include "platform/people/DesktopAddressBook.h"
#include "tests/e2e/support/PrivateBus.h"
#include "tests/e2e/support/Waiting.h"

namespace {

namespace fs = std::filesystem;
using namespace e2e;

// What the client does with the peer, on a DesktopBus whose jobs have all run when it returns.
enum class Client { Logind, SessionManager, Notifications, Feedbackd, RunningInstance, UPower };

struct PeerRow {
  const char* what;
  Client client;
  std::vector<std::string> answers;  // MEMBER=ANSWER or MEMBER>SIGNAL=VALUE, as pellimore_fake_peer takes them
  const char* said;                  // the one line's words; "" for none
  int raised = 0;                    // times the window is raised (the notification's action, Activate);
                                     // for UPower, 1 when a battery is shown (a level, not NaN)
};

const char* busName(Client c) {
  switch (c) {
    case Client::Logind: return "org.freedesktop.login1";
    case Client::SessionManager: return "org.gnome.SessionManager";
    case Client::Notifications: return "org.freedesktop.Notifications";
    case Client::Feedbackd: return "org.sigxcpu.Feedback";
    case Client::RunningInstance: return nullptr;  // the store's own name
    case Client::UPower: return "org.freedesktop.UPower";
  }
  return nullptr;
}

class BusPeers : public ::testing::TestWithParam<PeerRow> {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("pellimore-peers-" + std::to_string(::getpid()) + "-" + std::to_string(s_count++));
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override {
    bus.reset();
    if (!HasFailure()) fs::remove_all(dir);
  }

  static inline int s_count = 0;
  fs::path dir;
  std::unique_ptr<PrivateBus> bus;
};

TEST_P(BusPeers, ABadAnswerIsOneLineAndTheFallback) {
  const PeerRow& row = GetParam();
  std::string why;
  bool missing = false;
  bus = PrivateBus::start(PrivateBus::Kind::Session, dir, why, missing);
  if (missing) GTEST_SKIP() << why;
  ASSERT_TRUE(bus) << why;
  // One bus stands for both: logind is found on the "system" bus, the others on the session bus.
  ::setenv("DBUS_SESSION_BUS_ADDRESS", bus->address().c_str(), 1);
  ::setenv("DBUS_SYSTEM_BUS_ADDRESS", bus->address().c_str(), 1);
  const fs::path store = dir / "defaults.sqlite3";
  const std::string name = busName(row.client) ? busName(row.client) : window::instanceBusName(store);
  std::vector<std::string> argv{PELLIMORE_FAKE_PEER, bus->address(), name};
  argv.insert(argv.end(), row.answers.begin(), row.answers.end());
  ASSERT_TRUE(bus->service(argv, {}, name, why)) << why;

  std::atomic<int> raised = 0;
  testing::internal::CaptureStderr();
  {
    window::DesktopBus desktop(nullptr);
    auto settle = [&](window::Bus b) { desktop.postAndWait(b, [](GDBusConnection*) {}); };
    switch (row.client) {
      case Client::Logind: {
        window::SleepInhibitor sleep(desktop);
        sleep.hold(true);
        sleep.hold(false);
        sleep.hold(true);  // asked again: a bad answer is told once
        settle(window::Bus::System);
        break;
      }
      case Client::SessionManager: {
        window::IdleInhibitor screen(desktop);
        screen.hold(true);
        screen.hold(false);
        settle(window::Bus::Session);
        break;
      }
      case Client::Notifications: {
        window::ReminderNotice notices(desktop, [&] { ++raised; });
        notices.post("System Alert", "10 minutes have passed");
        settle(window::Bus::Session);
        // The signals the fake sent after its answer arrive on the bus thread, and raise on the main one.
        eventually(
            [&] {
              settle(window::Bus::Session);
              desktop.drain();
              return raised >= row.raised;
            },
            std::chrono::milliseconds(row.raised ? 5000 : 300));
        break;
      }
      case Client::Feedbackd: {
        window::Haptics haptics(desktop);
        haptics.vibrate();
        haptics.vibrate();
        break;
      }
      case Client::UPower: {
        std::atomic<int> readings = 0;
        window::PowerStatus power(desktop, [&](std::optional<kit::Battery> battery) {
          ++readings;
          if (battery) {
            ++raised;
            EXPECT_TRUE(battery->level >= 0 && battery->level <= 100) << battery->level;
          }
        });
        settle(window::Bus::System);
        eventually([&] {
          desktop.drain();
          return readings > 0;
        });
        break;
      }
      case Client::RunningInstance: {
        const kit::Result<void> answered = window::activateRunningInstance(store);
        if (answered) ++raised;
        else std::cerr << "pellimore: not raised (" << answered.error().message << ")\n";
        break;
      }
    }
  }
  const std::string said = testing::internal::GetCapturedStderr();
  if (*row.said) {
    EXPECT_EQ(occurrences(said, "\n"), 1) << said;
    EXPECT_NE(said.find(row.said), std::string::npos) << said;
  } else {
    EXPECT_EQ(said, "");
  }
  EXPECT_EQ(said.find("CRITICAL"), std::string::npos) << said;
  EXPECT_EQ(raised, row.raised) << said;
}

const std::string kFd = "fd:";
INSTANTIATE_TEST_SUITE_P(
    EveryPeer, BusPeers,
    ::testing::Values(
        // logind's sleep inhibitor: a descriptor sent along, named by its index in the list.
        PeerRow{"logind-good", Client::Logind, {"Inhibit=fd:(handle 0,)"}, ""},
        PeerRow{"logind-index-min", Client::Logind, {"Inhibit=fd:(handle -2147483648,)"},
                "logind gave no inhibitor (an fd index of -2147483648 with 1 fds sent)"},
        PeerRow{"logind-index-minus-one", Client::Logind, {"Inhibit=(handle -1,)"},
                "logind gave no inhibitor (an fd index of -1 with 0 fds sent)"},
        PeerRow{"logind-index-past-the-list", Client::Logind, {"Inhibit=fd:(handle 1,)"},
                "logind gave no inhibitor (an fd index of 1 with 1 fds sent)"},
        PeerRow{"logind-no-fd", Client::Logind, {"Inhibit=(handle 0,)"}, "an fd index of 0 with 0 fds sent"},
        PeerRow{"logind-wrong-type", Client::Logind, {"Inhibit=fd:('sleep',)"},
                "logind gave no inhibitor (type (s) instead of (h))"},
        PeerRow{"logind-huge", Client::Logind, {"Inhibit=huge"}, "logind gave no inhibitor (type (ay) instead of (h))"},
        PeerRow{"logind-error", Client::Logind, {"Inhibit=error"}, "logind cannot be reached (GDBus.Error:org.freedesktop.DBus.Error.Failed: refused)"},
        PeerRow{"logind-silent", Client::Logind, {"Inhibit=silence"}, "logind cannot be reached (Timeout was reached)"},
        // GNOME's session manager: a cookie, never 0.
        PeerRow{"session-good", Client::SessionManager, {"Inhibit=(uint32 42,)", "Uninhibit=()"}, ""},
        PeerRow{"session-cookie-zero", Client::SessionManager, {"Inhibit=(uint32 0,)"},
                "the session manager gave no inhibitor (0, which stands for none)"},
        PeerRow{"session-wrong-type", Client::SessionManager, {"Inhibit=(int32 42,)"},
                "the session manager gave no inhibitor (type (i) instead of (u))"},
        PeerRow{"session-two-values", Client::SessionManager, {"Inhibit=(uint32 42, uint32 43)"},
                "the session manager gave no inhibitor (type (uu) instead of (u))"},
        PeerRow{"session-huge", Client::SessionManager, {"Inhibit=huge"}, "type (ay) instead of (u)"},
        PeerRow{"session-error", Client::SessionManager, {"Inhibit=error"}, "the session manager cannot keep the screen lit"},
        PeerRow{"session-silent", Client::SessionManager, {"Inhibit=silence"}, "cannot keep the screen lit (Timeout was reached)"},
        PeerRow{"session-uninhibit-wrong", Client::SessionManager, {"Inhibit=(uint32 42,)", "Uninhibit=error"},
                "did not take back the screen inhibitor"},
        // The notification service: an id, never 0, and ActionInvoked (us) for the window to be raised.
        PeerRow{"notify-good", Client::Notifications,
                {"Notify=(uint32 5,)", "Notify>ActionInvoked=(uint32 5, 'default')"}, "", 1},
        PeerRow{"notify-other-id", Client::Notifications,
                {"Notify=(uint32 5,)", "Notify>ActionInvoked=(uint32 6, 'default')"}, ""},
        PeerRow{"notify-signal-wrong-type", Client::Notifications,
                {"Notify=(uint32 5,)", "Notify>ActionInvoked=('5', 'default')", "Notify>ActionInvoked=('5', 'x')",
                 "Notify>ActionInvoked=(uint32 5,)", "Notify>ActionInvoked=(uint32 5, 'default')"},
                "malformed ActionInvoked (type (ss) instead of (us)): ignored", 1},
        PeerRow{"notify-id-zero", Client::Notifications, {"Notify=(uint32 0,)"},
                "the notification service gave no notification (0, which stands for none)"},
        PeerRow{"notify-wrong-type", Client::Notifications, {"Notify=('5',)"},
                "the notification service gave no notification (type (s) instead of (u))"},
        PeerRow{"notify-huge", Client::Notifications, {"Notify=huge"}, "type (ay) instead of (u)"},
        PeerRow{"notify-error", Client::Notifications, {"Notify=error"}, "no notification service"},
        PeerRow{"notify-silent", Client::Notifications, {"Notify=silence"}, "no notification service (Timeout was reached)"},
        // feedbackd: its event's id.
        PeerRow{"feedback-good", Client::Feedbackd, {"TriggerFeedback=(uint32 1,)"}, ""},
        PeerRow{"feedback-wrong-type", Client::Feedbackd, {"TriggerFeedback=('x',)"},
                "feedbackd did not take the vibration (type (s) instead of (u))"},
        PeerRow{"feedback-error", Client::Feedbackd, {"TriggerFeedback=error"}, "feedbackd cannot be reached"},
        // UPower's display device: its properties, a battery's level a number from 0 to 100.
        PeerRow{"upower-good", Client::UPower,
                {"GetAll=({'Type': <uint32 2>, 'IsPresent': <true>, 'Percentage': <50.0>, 'State': <uint32 1>},)"}, "", 1},
        PeerRow{"upower-nan", Client::UPower,
                {"GetAll=({'Type': <uint32 2>, 'IsPresent': <true>, 'Percentage': <nan>, 'State': <uint32 1>},)"}, ""},
        PeerRow{"upower-wrong-value-types", Client::UPower,
                {"GetAll=({'Type': <'battery'>, 'IsPresent': <1>, 'Percentage': <'50'>},)"}, ""},
        PeerRow{"upower-wrong-type", Client::UPower, {"GetAll=('battery',)"},
                "UPower gave no battery reading (type (s) instead of (a{sv}))"},
        PeerRow{"upower-huge", Client::UPower, {"GetAll=huge"}, "UPower gave no battery reading (type "},
        PeerRow{"upower-silent", Client::UPower, {"GetAll=silence"}, "UPower cannot be reached (Timeout was reached)"},
        // The window already running on the store: Activate gives nothing back.
        PeerRow{"instance-good", Client::RunningInstance, {"Activate=()"}, "", 1},
        PeerRow{"instance-wrong-type", Client::RunningInstance, {"Activate=(uint32 1,)"},
                "not raised (the running instance gave type (u) instead of ())"},
        PeerRow{"instance-error", Client::RunningInstance, {"Activate=error"}, "not raised (GDBus.Error"},
        PeerRow{"instance-silent", Client::RunningInstance, {"Activate=silence"}, "not raised (Timeout was reached)"}),
    [](const ::testing::TestParamInfo<PeerRow>& info) {
      std::string n = info.param.what;
      for (char& c : n)
        if (c == '-') c = '_';
      return n;
    });

// The desktop address book read from a registry that never answers (or a book factory that never opens
// a book): each call is given its 2 s, and a stop at quit ends the read at once. Read in a child, which
// ends without the leak check (libedataserver keeps its types for the life of the process); it reports
// how the read ended, and the test waits for it no longer than a hung call alone would have taken (25 s).
struct BookRow {
  const char* what;
  std::vector<std::vector<std::string>> peers;  // each: its NAME, then its answers
  int stopAfterMs;                              // -1: not stopped
  const char* ended;                            // words of how the read ended ("" for any end: read, or not)
};

std::string readBookInChild(const std::string& address, int stopAfterMs) {
  int pipeFds[2];
  if (::pipe(pipeFds) != 0) return "no pipe";
  const pid_t child = ::fork();
  if (child < 0) return "no fork";
  if (child == 0) {
    ::close(pipeFds[0]);
    ::setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);
    ::setenv("GSETTINGS_BACKEND", "memory", 1);
    std::stop_source stop;
    std::string report;
    std::thread reader([&] {
      const auto book = kit::loadDesktopAddressBook(stop.get_token());
      report = book ? "read" : "error " + book.error().message;
    });
    if (stopAfterMs >= 0) {
      std::this_thread::sleep_for(std::chrono::milliseconds(stopAfterMs));
      stop.request_stop();
    }
    reader.join();
    const ssize_t written = ::write(pipeFds[1], report.data(), report.size());
    ::_exit(written == static_cast<ssize_t>(report.size()) ? 0 : 1);
  }
  ::close(pipeFds[1]);
  // Far less than one unbounded call (25 s), far more than the bounded ones take.
  const bool ended = eventually(
      [&] {
        int status = 0;
        return ::waitpid(child, &status, WNOHANG) == child;
      },
      std::chrono::milliseconds(12000));
  if (!ended) {
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    ::close(pipeFds[0]);
    return "still reading";
  }
  std::string report;
  char buf[512];
  for (ssize_t n; (n = ::read(pipeFds[0], buf, sizeof buf)) > 0;) report.append(buf, static_cast<std::size_t>(n));
  ::close(pipeFds[0]);
  return report;
}

TEST_F(BusPeers, TheDesktopBooksReadIsBoundedAndStopsAtQuit) {
  const std::string registry = "org.gnome.evolution.dataserver.Sources5";
  const std::string factory = "org.gnome.evolution.dataserver.AddressBook10";
  // One enabled local book, as the registry lists it.
  const std::string oneBook =
      "GetManagedObjects=({objectpath '/org/gnome/evolution/dataserver/SourceManager/Source_1': "
      "{'org.gnome.evolution.dataserver.Source': {'UID': <'book1'>, 'Data': <'[Data Source]\\nDisplayName=Book\\n"
      "Enabled=true\\n\\n[Address Book]\\nBackendName=local\\n'>}}},)";
  const BookRow rows[] = {
      {"a registry that never answers", {{registry, "GetManagedObjects=silence"}}, -1, "cannot be reached: the source registry did not answer in time"},
      {"a registry that never answers, stopped at quit", {{registry, "GetManagedObjects=silence"}}, 200, "cannot be reached: stopped"},
      {"a factory that never opens the book", {{registry, oneBook}, {factory, "OpenAddressBook=silence"}}, -1, ""},
      {"a factory that never opens the book, stopped at quit", {{registry, oneBook}, {factory, "OpenAddressBook=silence"}}, 500, "cannot be reached: stopped"},
  };
  for (const BookRow& row : rows) {
    SCOPED_TRACE(row.what);
    std::string why;
    bool missing = false;
    bus.reset();
    bus = PrivateBus::start(PrivateBus::Kind::Session, dir / std::to_string(&row - rows), why, missing);
    if (missing) GTEST_SKIP() << why;
    ASSERT_TRUE(bus) << why;
    for (const auto& peer : row.peers) {
      std::vector<std::string> argv{PELLIMORE_FAKE_PEER, bus->address()};
      argv.insert(argv.end(), peer.begin(), peer.end());
      ASSERT_TRUE(bus->service(argv, {}, peer[0], why)) << why;
    }
    const std::string ended = readBookInChild(bus->address(), row.stopAfterMs);
    EXPECT_NE(ended, "still reading");
    EXPECT_NE(ended.find(row.ended), std::string::npos) << ended;
  }
}

// Two windows on two stores, on one session bus: a start on each store raises that store's window.
TEST(Instances, AStartRaisesTheWindowOfItsOwnStore) {
  const fs::path dir = fs::temp_directory_path() / ("pellimore-instances-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  std::string why;
  bool missing = false;
  auto bus = PrivateBus::start(PrivateBus::Kind::Session, dir, why, missing);
  if (missing) GTEST_SKIP() << why;
  ASSERT_TRUE(bus) << why;
  ::setenv("DBUS_SESSION_BUS_ADDRESS", bus->address().c_str(), 1);
  EXPECT_NE(window::instanceBusName(dir / "a" / "defaults.sqlite3"), window::instanceBusName(dir / "b" / "defaults.sqlite3"));
  EXPECT_EQ(window::instanceBusName(dir / "a" / "defaults.sqlite3"), window::instanceBusName(dir / "a" / "." / "defaults.sqlite3"));
  std::atomic<int> a = 0, b = 0;
  std::string tokenA = "?", tokenB = "?";  // the activation token each window was raised with
  {
    window::DesktopBus desktopA(nullptr), desktopB(nullptr);
    window::InstanceName first(desktopA, dir / "a" / "defaults.sqlite3", [&](const std::string& token) {
      ++a;
      tokenA = token;
    });
    window::InstanceName second(desktopB, dir / "b" / "defaults.sqlite3", [&](const std::string& token) {
      ++b;
      tokenB = token;
    });
    desktopA.postAndWait(window::Bus::Session, [](GDBusConnection*) {});
    desktopB.postAndWait(window::Bus::Session, [](GDBusConnection*) {});
    ASSERT_TRUE(bus->waitForName(window::instanceBusName(dir / "b" / "defaults.sqlite3"), std::chrono::milliseconds(5000)));
    // The launcher's activation token goes with the request to the window it raises.
    EXPECT_TRUE(window::activateRunningInstance(dir / "b" / "defaults.sqlite3", "launcher-token-1"));
    EXPECT_TRUE(eventually([&] {
      desktopA.drain();
      desktopB.drain();
      return b == 1;
    }));
    EXPECT_EQ(a, 0);
    EXPECT_EQ(tokenB, "launcher-token-1");
    // Without one the window is raised all the same, with no token.
    EXPECT_TRUE(window::activateRunningInstance(dir / "a" / "defaults.sqlite3"));
    EXPECT_TRUE(eventually([&] {
      desktopA.drain();
      return a == 1;
    }));
    EXPECT_EQ(tokenA, "");
    // No window on a third store: nothing is raised in its stead.
    EXPECT_FALSE(window::activateRunningInstance(dir / "c" / "defaults.sqlite3", "launcher-token-2"));
    EXPECT_EQ(a + b, 2);
  }
  bus.reset();
  fs::remove_all(dir);
}

// Activate's platform data as launchers and desktop shells send it: the token is taken only when it is a string.
TEST(Instances, TheActivationTokenIsTakenFromThePlatformData) {
  struct Row {
    const char* data;  // GVariant text of the platform data
    const char* token;
  };
  for (const Row& row : {Row{"{'activation-token': <'abc-123'>}", "abc-123"},
                         Row{"{'desktop-startup-id': <'x11-id'>, 'activation-token': <'t'>}", "t"},
                         Row{"@a{sv} {}", ""}, Row{"{'activation-token': <uint32 7>}", ""},
                         Row{"{'activation-token': <@as ['a']>}", ""}, Row{"{'desktop-startup-id': <'x11-id'>}", ""}}) {
    window::ErrorRef error;
    window::VariantRef data(g_variant_parse(nullptr, row.data, nullptr, nullptr, error.out()));
    ASSERT_TRUE(data) << row.data << ": " << error.message();
    EXPECT_EQ(window::activationTokenOf(data.v), row.token) << row.data;
  }
  EXPECT_EQ(window::activationTokenOf(nullptr), "");
}

}  // namespace
