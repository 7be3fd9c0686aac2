// SPDX-License-Identifier: GPL-3.0-or-later
// The services of a Linux phone's desktop, each on a private bus started by the test: feedbackd (the real
// daemon, without a motor) for the vibrations, logind (python3-dbusmock: it cannot run in a test) for the
// sleep inhibitor, the notification daemon (python3-dbusmock) for the reminder. First each service's
// client in this process, then the whole app in a window on a private X server.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <thread>

#include "host/window/DesktopBus.h"
#include "host/window/DesktopContacts.h"
#include "host/window/Haptics.h"
#include "host/window/IdleInhibitor.h"
#include "host/window/PowerStatus.h"
#include "host/window/ReminderNotice.h"
#include "host/window/SingleInstance.h"
#include "host/window/SleepInhibitor.h"
#include "platform/people/DesktopAddressBook.h"
#include "tests/e2e/support/CallDriver.h"
#include "tests/e2e/support/PrivateBus.h"
#include "tests/e2e/support/Waiting.h"

namespace {

namespace fs = std::filesystem;
using namespace e2e;
using std::chrono::milliseconds;

constexpr const char* kLogind = "org.freedesktop.login1";
constexpr const char* kUPower = "org.freedesktop.UPower";
constexpr const char* kNotifications = "org.freedesktop.Notifications";
constexpr const char* kFeedback = "org.sigxcpu.Feedback";
constexpr const char* kTrigger = "member=TriggerFeedback";
constexpr const char* kScreenSaver = "org.freedesktop.ScreenSaver";
constexpr const char* kScreenSaverPath = "/org/freedesktop/ScreenSaver";
constexpr const char* kSessionManager = "org.gnome.SessionManager";
constexpr const char* kSessionManagerPath = "/org/gnome/SessionManager";

class PhoneServices : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("pellimore-desktop-" + std::to_string(::getpid()) + "-" + std::to_string(s_count++));
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override {
    driver.reset();
    x.reset();
    session.reset();
    system.reset();
    if (!HasFailure()) fs::remove_all(dir);
  }

  // The buses with the services on them; skips when D-Bus or python3-dbusmock is not installed.
  void startBuses(bool withFeedbackd = true) {
    std::string why;
    bool missing = false;
    system = PrivateBus::start(PrivateBus::Kind::System, dir, why, missing);
    if (missing) GTEST_SKIP() << why;
    ASSERT_TRUE(system) << why;
    session = PrivateBus::start(PrivateBus::Kind::Session, dir, why, missing);
    ASSERT_TRUE(session) << why;
    if (run({PrivateBus::python().string(), "-c", "import dbusmock"}, milliseconds(10000)).status != 0)
      GTEST_SKIP() << "python3-dbusmock is not installed";
    ASSERT_TRUE(system->mock("logind", kLogind, why)) << why;
    ASSERT_TRUE(system->mock("upower", kUPower, why)) << why;
    ASSERT_TRUE(session->mock("notification_daemon", kNotifications, why)) << why;
    // The desktop's screen saver (no template: a plain mock with the two methods SDL calls).
    ASSERT_TRUE(session->service({PrivateBus::python().string(), "-m", "dbusmock", kScreenSaver, kScreenSaverPath, kScreenSaver},
                                 {}, kScreenSaver, why))
        << why;
    for (const auto& [method, in, out, code] :
         {std::tuple{"Inhibit", "ss", "u", "ret = 7"}, std::tuple{"UnInhibit", "u", "", ""}})
      ASSERT_TRUE(session->call(kScreenSaver, kScreenSaverPath, "org.freedesktop.DBus.Mock.AddMethod",
                                {kScreenSaver, method, in, out, code}))
          << method;
    // GNOME's and Phosh's session manager (gnome-session is the session itself: it cannot run in a test).
    ASSERT_TRUE(session->service({PrivateBus::python().string(), "-m", "dbusmock", kSessionManager, kSessionManagerPath, kSessionManager},
                                 {}, kSessionManager, why))
        << why;
    for (const auto& [method, in, out, code] :
         {std::tuple{"Inhibit", "susu", "u", "ret = 42"}, std::tuple{"Uninhibit", "u", "", ""}})
      ASSERT_TRUE(session->call(kSessionManager, kSessionManagerPath, "org.freedesktop.DBus.Mock.AddMethod",
                                {kSessionManager, method, in, out, code}))
          << method;
    if (withFeedbackd) {
      if (!fs::exists("/usr/libexec/feedbackd")) GTEST_SKIP() << "feedbackd is not installed";
      ASSERT_TRUE(session->monitor("type='method_call',interface='org.sigxcpu.Feedback'", why)) << why;
      // No motor here: the daemon still takes each event and tells which it got (in its debug log).
      ASSERT_TRUE(session->service({"/usr/libexec/feedbackd"}, {{"GSETTINGS_BACKEND", "memory"}, {"G_MESSAGES_DEBUG", "all"}},
                                   kFeedback, why))
          << why;
    }
  }

  // Points this process's clients at the private buses.
  void useBuses() {
    ::setenv("DBUS_SESSION_BUS_ADDRESS", session->address().c_str(), 1);
    ::setenv("DBUS_SYSTEM_BUS_ADDRESS", system->address().c_str(), 1);
  }

  [[nodiscard]] std::string inhibitors() const {
    return system->call(kLogind, "/org/freedesktop/login1", "org.freedesktop.login1.Manager.ListInhibitors").value_or("?");
  }
  [[nodiscard]] bool inhibited() const { return inhibitors().find("'Pellimore'") != std::string::npos; }
  [[nodiscard]] bool released() const { return inhibitors() == "(@a(ssssuu) [],)\n"; }
  [[nodiscard]] std::string screenSaverCalls() const {
    return session->call(kScreenSaver, kScreenSaverPath, "org.freedesktop.DBus.Mock.GetCalls").value_or("?");
  }
  [[nodiscard]] std::string sessionManagerCalls() const {
    return session->call(kSessionManager, kSessionManagerPath, "org.freedesktop.DBus.Mock.GetCalls").value_or("?");
  }
  [[nodiscard]] std::string notificationCalls() const {
    return session->call(kNotifications, "/org/freedesktop/Notifications", "org.freedesktop.DBus.Mock.GetCalls").value_or("?");
  }

  // The app in a window on a private X server, on the private buses.
  void launchApp(const Env& extra = {}) {
    std::string why;
    bool missing = false;
    x = XServer::start(why, missing);
    if (missing) GTEST_SKIP() << why;
    ASSERT_TRUE(x) << why;
    driver = std::make_unique<CallDriver>(PELLIMORE_BINARY, *x, dir / "app");
    ASSERT_TRUE(driver->prepare(0, why)) << why;
    Env env = extra;
    for (const auto* bus : {session.get(), system.get()})
      if (bus)
        for (const auto& [k, v] : bus->env()) env[k] = v;
    ASSERT_TRUE(driver->launch(env, why)) << why;
  }

  // evolution-data-server itself (its source registry and address-book factory) on a private session bus,
  // its files in the test's folder; skips when it is not installed.
  void startAddressBook() {
    for (const char* p : {"/usr/libexec/evolution-source-registry", "/usr/libexec/evolution-addressbook-factory"})
      if (!fs::exists(p)) GTEST_SKIP() << p << " is not installed";
    std::string why;
    bool missing = false;
    session = PrivateBus::start(PrivateBus::Kind::Session, dir, why, missing);
    if (missing) GTEST_SKIP() << why;
    ASSERT_TRUE(session) << why;
    eds = {{"XDG_CONFIG_HOME", (dir / "config").string()}, {"XDG_DATA_HOME", (dir / "data").string()},
           {"XDG_CACHE_HOME", (dir / "cache").string()}, {"GSETTINGS_BACKEND", "memory"}};
    ASSERT_TRUE(session->service({"/usr/libexec/evolution-source-registry"}, eds, "org.gnome.evolution.dataserver.Sources5", why))
        << why;
    ASSERT_TRUE(session->service({"/usr/libexec/evolution-addressbook-factory"}, eds,
                                 "org.gnome.evolution.dataserver.AddressBook10", why))
        << why;
  }
  // Runs `code` in Python with `book`, the service's own address book, open (libebook's Python binding).
  RunResult inBook(const std::string& code) {
    Env env = session->env();
    for (const auto& [k, v] : eds) env[k] = v;
    return run({PrivateBus::python().string(), "-c",
                "import gi\n"
                "gi.require_version('EDataServer', '1.2'); gi.require_version('EBook', '1.2'); gi.require_version('EBookContacts', '1.2')\n"
                "from gi.repository import EDataServer, EBook, EBookContacts\n"
                "source = EDataServer.SourceRegistry.new_sync(None).ref_builtin_address_book()\n"
                "book = EBook.BookClient.connect_sync(source, 4294967295, None)\n" +
                    code + "print('done')\n"},
               milliseconds(30000), env);
  }

  static inline int s_count = 0;
  Env eds;
  fs::path dir;
  std::unique_ptr<PrivateBus> system, session;
  std::unique_ptr<XServer> x;
  std::unique_ptr<CallDriver> driver;
};

TEST_F(PhoneServices, TheSleepInhibitorIsHeldWhileWantedAndLetGoAtOnce) {
  startBuses(false);
  useBuses();
  window::DesktopBus bus(nullptr);
  {
    window::SleepInhibitor sleep(bus);
    sleep.hold(true);
    sleep.hold(true);  // held once, however often asked
    bus.postAndWait(window::Bus::System, [](GDBusConnection*) {});
    EXPECT_EQ(inhibitors(), "([('sleep', 'Pellimore', 'a staged call is due', 'block', uint32 1000, uint32 123456)],)\n");
    sleep.hold(false);
    bus.postAndWait(window::Bus::System, [](GDBusConnection*) {});
    EXPECT_TRUE(eventually([&] { return released(); })) << inhibitors();
    sleep.hold(true);
    bus.postAndWait(window::Bus::System, [](GDBusConnection*) {});
    EXPECT_TRUE(inhibited());
  }
  EXPECT_TRUE(eventually([&] { return released(); })) << "still held after the app let go: " << inhibitors();
}

TEST_F(PhoneServices, TheSessionManagersIdleInhibitorIsHeldWhileWanted) {
  startBuses(false);
  useBuses();
  window::DesktopBus bus(nullptr);
  const std::string inhibit = "'Inhibit', [<'io.github.pellimore.Pellimore'>, <uint32 0>, <'A staged call is due'>, <uint32 8>]";
  {
    window::IdleInhibitor screen(bus);
    screen.hold(true);
    screen.hold(true);  // held once, however often asked
    bus.postAndWait(window::Bus::Session, [](GDBusConnection*) {});
    EXPECT_EQ(occurrences(sessionManagerCalls(), inhibit), 1) << sessionManagerCalls();
    screen.hold(false);
    bus.postAndWait(window::Bus::Session, [](GDBusConnection*) {});
    EXPECT_EQ(occurrences(sessionManagerCalls(), "'Uninhibit', [<uint32 42>]"), 1) << sessionManagerCalls();
    screen.hold(true);
    bus.postAndWait(window::Bus::Session, [](GDBusConnection*) {});
    EXPECT_EQ(occurrences(sessionManagerCalls(), inhibit), 2) << sessionManagerCalls();
  }
  EXPECT_EQ(occurrences(sessionManagerCalls(), "'Uninhibit', [<uint32 42>]"), 2) << "still held after the app let go";
}

TEST_F(PhoneServices, TheReminderIsACriticalNotificationWithdrawnWhenAnswered) {
  startBuses(false);
  useBuses();
  window::DesktopBus bus(nullptr);
  window::ReminderNotice notices(bus, [] {});
  const int first = notices.post("System Alert", "10 minutes have passed");
  bus.postAndWait(window::Bus::Session, [](GDBusConnection*) {});
  const std::string calls = notificationCalls();
  EXPECT_NE(calls.find("'Notify', [<'Pellimore'>, <uint32 0>, <'io.github.pellimore.Pellimore'>, <'System Alert'>, "
                       "<'10 minutes have passed'>"),
            std::string::npos)
      << calls;
  EXPECT_NE(calls.find("'urgency': <byte 0x02>"), std::string::npos) << calls;
  EXPECT_NE(calls.find("'desktop-entry': <'io.github.pellimore.Pellimore'>"), std::string::npos) << calls;
  EXPECT_EQ(calls.find("CloseNotification"), std::string::npos);
  notices.withdraw(first);
  notices.withdraw(first);  // once only
  bus.postAndWait(window::Bus::Session, [](GDBusConnection*) {});
  EXPECT_TRUE(eventually([&] { return occurrences(notificationCalls(), "'CloseNotification', [<1>]") == 1; }))
      << notificationCalls();
}

TEST_F(PhoneServices, EachVibrationIsOneFeedbackdEvent) {
  startBuses();
  useBuses();
  {
    window::DesktopBus bus(nullptr);
    window::Haptics haptics(bus);
    haptics.vibrate();
    haptics.vibrate();
  }
  EXPECT_TRUE(eventually([&] { return occurrences(session->monitored(), kTrigger) == 2; })) << session->monitored();
  EXPECT_EQ(occurrences(session->monitored(), "string \"message-sent-instant\""), 2);
  EXPECT_EQ(occurrences(session->monitored(), "string \"io.github.pellimore.Pellimore\""), 2);
}

// UPower cannot run a battery in a test: python3-dbusmock's template stands in for it, its display device
// set as UPower sets it. The status bar shows no level for a machine without a battery, the level and the
// charging of one, and follows it as it changes.
TEST_F(PhoneServices, TheStatusBarsBatteryIsUPowersDisplayDevice) {
  std::string why;
  bool missing = false;
  system = PrivateBus::start(PrivateBus::Kind::System, dir, why, missing);
  if (missing) GTEST_SKIP() << why;
  ASSERT_TRUE(system) << why;
  if (run({PrivateBus::python().string(), "-c", "import dbusmock"}, milliseconds(10000)).status != 0)
    GTEST_SKIP() << "python3-dbusmock is not installed";
  ASSERT_TRUE(system->mock("upower", kUPower, why)) << why;
  ::setenv("DBUS_SYSTEM_BUS_ADDRESS", system->address().c_str(), 1);

  window::DesktopBus bus(nullptr);
  std::optional<std::optional<kit::Battery>> told;
  window::PowerStatus power(bus, [&](std::optional<kit::Battery> battery) { told = battery; });
  const auto tells = [&](std::optional<kit::Battery> battery) {
    return eventually([&] {
      bus.drain();
      return told && *told == battery;
    });
  };
  EXPECT_TRUE(tells(std::nullopt)) << "the template's display device is no battery";

  // Type battery (2), state and level, as UPower sets them.
  const auto setUp = [&](const char* state, const char* level, const char* present) {
    return system->call(kUPower, "/org/freedesktop/UPower", "org.freedesktop.DBus.Mock.SetupDisplayDevice",
                        {"uint32 2", state, level, "0.0", "0.0", "0.0", "int64 0", "int64 0", present, "''", "uint32 1"});
  };
  ASSERT_TRUE(setUp("uint32 2", "64.0", "true"));  // discharging
  EXPECT_TRUE(tells(kit::Battery{64, false}));
  ASSERT_TRUE(setUp("uint32 1", "80.5", "true"));  // charging
  EXPECT_TRUE(tells(kit::Battery{80.5f, true}));
  ASSERT_TRUE(setUp("uint32 4", "100.0", "true"));  // full on the charger
  EXPECT_TRUE(tells(kit::Battery{100, true}));
  ASSERT_TRUE(setUp("uint32 2", "50.0", "false"));  // taken out
  EXPECT_TRUE(tells(std::nullopt));
}

// A system bus without UPower: the bar shows mains power, said once, however often it is read again.
TEST_F(PhoneServices, WithoutUPowerTheBarShowsMainsPowerSaidOnce) {
  std::string why;
  bool missing = false;
  system = PrivateBus::start(PrivateBus::Kind::System, dir, why, missing);
  if (missing) GTEST_SKIP() << why;
  ASSERT_TRUE(system) << why;
  ::setenv("DBUS_SYSTEM_BUS_ADDRESS", system->address().c_str(), 1);
  testing::internal::CaptureStderr();
  int calls = 0;
  std::optional<kit::Battery> told = kit::Battery{};
  {
    window::DesktopBus bus(nullptr);
    window::PowerStatus power(bus, [&](std::optional<kit::Battery> battery) {
      ++calls;
      told = battery;
    });
    EXPECT_TRUE(eventually([&] {
      bus.drain();
      return calls > 0;
    }));
  }
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_FALSE(told);
  EXPECT_EQ(occurrences(said, "UPower cannot be reached"), 1) << said;
}

TEST_F(PhoneServices, WithoutServicesEachFallbackIsSaidOnce) {
  ::setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + (dir / "no-bus").string()).c_str(), 1);
  ::setenv("DBUS_SYSTEM_BUS_ADDRESS", ("unix:path=" + (dir / "no-bus").string()).c_str(), 1);
  testing::internal::CaptureStderr();
  {
    window::DesktopBus bus(nullptr);
    window::Haptics haptics(bus);
    window::SleepInhibitor sleep(bus);
    window::IdleInhibitor screen(bus);
    window::ReminderNotice notices(bus, [] {});
    window::PowerStatus power(bus, [](std::optional<kit::Battery>) {});
    for (int i = 0; i < 3; ++i) {
      haptics.vibrate();
      sleep.hold(true);
      sleep.hold(false);
      screen.hold(true);
      screen.hold(false);
      notices.withdraw(notices.post("System Alert", "text"));
    }
  }
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_EQ(occurrences(said, "vibrations shake the window only"), 1) << said;
  EXPECT_EQ(occurrences(said, "the machine may sleep"), 1) << said;
  EXPECT_EQ(occurrences(said, "the screen may go dark"), 1) << said;
  EXPECT_EQ(occurrences(said, "the reminder shows in the window only"), 1) << said;
  EXPECT_EQ(occurrences(said, "the status bar shows mains power"), 1) << said;
  EXPECT_FALSE(window::activateRunningInstance(dir / "defaults.sqlite3"));
}

TEST_F(PhoneServices, TheLockIsHeldByOneAndGoesWithIt) {
  const fs::path store = dir / "defaults.sqlite3";
  {
    window::InstanceLock first(store);
    EXPECT_EQ(first.state(), window::InstanceLock::State::Held);
    window::InstanceLock second(store);  // flock: another open file description, as another process has
    EXPECT_EQ(second.state(), window::InstanceLock::State::HeldElsewhere);
  }
  window::InstanceLock again(store);
  EXPECT_EQ(again.state(), window::InstanceLock::State::Held);
  window::InstanceLock nowhere(dir / "no" / "such" / "\x01" / "store");
  EXPECT_NE(nowhere.state(), window::InstanceLock::State::HeldElsewhere);
}

// evolution-data-server itself (its source registry and address-book factory) on the private bus, with
// the contacts added to its own address book by the test through libebook's Python binding.
TEST_F(PhoneServices, TheDesktopAddressBookListsTheContactsOfTheRealService) {
  startAddressBook();
  if (IsSkipped() || HasFatalFailure()) return;
  const RunResult added = inBook(
      "for card in ['N:Zeller;Anna;;;\\r\\nFN:Anna Zeller\\r\\nTEL;TYPE=CELL:+41 79 000 00 01',\n"
      "             'N:;;;;\\r\\nFN:Acme Plumbing\\r\\nORG:Acme Plumbing',\n"
      "             'N:Berg;Jonas;;;\\r\\nFN:Jonas Berg']:\n"
      "    book.add_contact_sync(EBookContacts.Contact.new_from_vcard('BEGIN:VCARD\\r\\nVERSION:3.0\\r\\n' + card + '\\r\\nEND:VCARD\\r\\n'), 0, None)\n");
  if (added.output.find("cannot import name") != std::string::npos || added.output.find("Namespace") != std::string::npos)
    GTEST_SKIP() << "libebook's Python binding is not installed: " << added.output;
  ASSERT_EQ(added.status, 0) << added.output;

  // Read in a child of this process, which ends without the leak check: libedataserver registers its
  // types and extensions in GLib for the life of the process, and LeakSanitizer cannot tell those from a
  // leak (their stacks end in GLib). The child reports what it read, one line a contact.
  int pipeFds[2];
  ASSERT_EQ(::pipe(pipeFds), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::close(pipeFds[0]);
    ::setenv("DBUS_SESSION_BUS_ADDRESS", session->address().c_str(), 1);
    ::setenv("GSETTINGS_BACKEND", "memory", 1);  // no dconf of the machine's
    ::setenv("LC_ALL", "C", 1);
    std::string report;
    if (const auto book = kit::loadDesktopAddressBook()) {
      for (const kit::Person& p : *book) {
        report += p.displayName();
        for (const auto& number : p.phoneNumbers) report += "|" + number;
        report += "\n";
      }
      report += "skipped " + std::to_string(book->skippedCards) + "\n";
    } else {
      report = "error " + book.error().message + "\n";
    }
    const ssize_t written = ::write(pipeFds[1], report.data(), report.size());
    ::_exit(written == static_cast<ssize_t>(report.size()) ? 0 : 1);
  }
  ::close(pipeFds[1]);
  std::string report;
  char buf[512];
  for (ssize_t n; (n = ::read(pipeFds[0], buf, sizeof buf)) > 0;) report.append(buf, static_cast<std::size_t>(n));
  ::close(pipeFds[0]);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(report, "Acme Plumbing\nJonas Berg\nAnna Zeller|+41 79 000 00 01\nskipped 0\n");

}

// The desktop's address book is followed: a contact added, changed or removed in the real service reaches
// the list handed to the picker without anything being opened again, read and sorted on the reader's
// thread. The reader runs in a child (see above), which writes one line for each book it is handed.
TEST_F(PhoneServices, TheDesktopAddressBookIsFollowedAsItChanges) {
  startAddressBook();
  if (IsSkipped() || HasFatalFailure()) return;
  const auto card = [](const std::string& uid, const std::string& lines) {
    return "EBookContacts.Contact.new_from_vcard('BEGIN:VCARD\\r\\nVERSION:3.0\\r\\nUID:" + uid + "\\r\\n" + lines +
           "\\r\\nEND:VCARD\\r\\n')";
  };
  const RunResult added = inBook("book.add_contact_sync(" + card("anna", "N:Zeller;Anna;;;\\r\\nFN:Anna Zeller\\r\\nTEL:+41 1") +
                                 ", 0, None)\nbook.add_contact_sync(" + card("jonas", "N:Berg;Jonas;;;\\r\\nFN:Jonas Berg") +
                                 ", 0, None)\n");
  if (added.output.find("cannot import name") != std::string::npos || added.output.find("Namespace") != std::string::npos)
    GTEST_SKIP() << "libebook's Python binding is not installed: " << added.output;
  ASSERT_EQ(added.status, 0) << added.output;

  int report[2], control[2];
  ASSERT_EQ(::pipe(report), 0);
  ASSERT_EQ(::pipe(control), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::close(report[0]);
    ::close(control[1]);
    ::setenv("DBUS_SESSION_BUS_ADDRESS", session->address().c_str(), 1);
    ::setenv("GSETTINGS_BACKEND", "memory", 1);
    ::setenv("LC_ALL", "C", 1);
    bool written = true;
    {
      window::DesktopBus bus(nullptr);
      window::DesktopContacts contacts(bus, [&](kit::PeopleBook book) {
        std::string line;
        for (const kit::Person& p : book) {
          if (!line.empty()) line += ";";
          line += p.displayName();
          for (const auto& number : p.phoneNumbers) line += "|" + number;
        }
        line += "\n";
        written = written && ::write(report[1], line.data(), line.size()) == static_cast<ssize_t>(line.size());
      });
      // Until the test closes the control pipe: the bus's replies taken on this, the "main", thread.
      for (;;) {
        bus.drain();
        pollfd p{control[0], POLLIN, 0};
        if (::poll(&p, 1, 20) > 0) break;
      }
    }
    ::_exit(written ? 0 : 1);
  }
  ::close(report[1]);
  ::close(control[0]);
  std::string lines;
  // The next line the child wrote that is `wanted`, waiting for it at most 20 s.
  const auto handed = [&](const std::string& wanted) {
    for (int waited = 0; waited < 1000; ++waited) {
      for (std::size_t end; (end = lines.find('\n')) != std::string::npos;) {
        const std::string line = lines.substr(0, end);
        lines.erase(0, end + 1);
        if (line == wanted) return true;
      }
      pollfd p{report[0], POLLIN, 0};
      if (::poll(&p, 1, 20) > 0) {
        char buf[512];
        const ssize_t n = ::read(report[0], buf, sizeof buf);
        if (n <= 0) return false;
        lines.append(buf, static_cast<std::size_t>(n));
      }
    }
    return false;
  };
  EXPECT_TRUE(handed("Jonas Berg;Anna Zeller|+41 1")) << lines;
  RunResult changed = inBook("book.add_contact_sync(" + card("carl", "N:Adler;Carl;;;\\r\\nFN:Carl Adler\\r\\nTEL:+41 3") + ", 0, None)\n");
  ASSERT_EQ(changed.status, 0) << changed.output;
  EXPECT_TRUE(handed("Carl Adler|+41 3;Jonas Berg;Anna Zeller|+41 1")) << "added: " << lines;
  changed = inBook("book.modify_contact_sync(" + card("anna", "N:Ziegler;Anna;;;\\r\\nFN:Anna Ziegler\\r\\nTEL:+41 2") + ", 0, None)\n");
  ASSERT_EQ(changed.status, 0) << changed.output;
  EXPECT_TRUE(handed("Carl Adler|+41 3;Jonas Berg;Anna Ziegler|+41 2")) << "changed: " << lines;
  changed = inBook("book.remove_contact_by_uid_sync('jonas', 0, None)\n");
  ASSERT_EQ(changed.status, 0) << changed.output;
  EXPECT_TRUE(handed("Carl Adler|+41 3;Anna Ziegler|+41 2")) << "removed: " << lines;
  changed = inBook("book.remove_contacts_sync(['anna', 'carl'], 0, None)\n");
  ASSERT_EQ(changed.status, 0) << changed.output;
  EXPECT_TRUE(handed("")) << "an empty book, once one was listed, is listed: " << lines;

  ::close(control[1]);  // the child quits: its reader is stopped at once
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  ::close(report[0]);
}

// The whole app on a phone's services, in a window: a call with a five-second delay.
TEST_F(PhoneServices, AStagedCallKeepsTheMachineAwakeAndVibratesTheMotorPerBeat) {
  startBuses();
  launchApp();
  EXPECT_TRUE(released()) << "held before any call: " << inhibitors();
  std::string why;
  ASSERT_TRUE(driver->stageCall(0, why)) << why;
  EXPECT_TRUE(eventually([&] { return inhibited(); })) << "no inhibitor after Start: " << inhibitors();
  EXPECT_TRUE(eventually([&] { return screenSaverCalls().find("'Inhibit', [<'Pellimore'>, <'Waiting for a staged call'>]") != std::string::npos; }))
      << "the screen saver was not held off: " << screenSaverCalls();
  EXPECT_TRUE(eventually([&] { return sessionManagerCalls().find("'Inhibit', [<'io.github.pellimore.Pellimore'>") != std::string::npos; }))
      << "the session was let go idle: " << sessionManagerCalls();
  EXPECT_EQ(occurrences(session->monitored(), kTrigger), 0) << "the motor ran before the call came";
  ASSERT_TRUE(driver->waitFor("incoming", kWholeScreen, milliseconds(12000), 16)) << driver->appOutput();
  // The pair of the first beat (2.6 s and 3.2 s after the call came in), then answered before the next.
  ASSERT_TRUE(eventually([&] { return occurrences(session->monitored(), kTrigger) >= 2; }, milliseconds(8000)))
      << session->monitored();
  ASSERT_TRUE(driver->tap(kAnswerButton));
  ASSERT_TRUE(driver->waitFor("c0", kCallGrid, milliseconds(5000))) << "the in-call screen did not come";
  const int atAnswer = occurrences(session->monitored(), kTrigger);
  EXPECT_TRUE(inhibited()) << "let go during the call";
  std::this_thread::sleep_for(milliseconds(2600));  // a beat: the next pair would have come by now
  // Answering stops the pulse; only the second vibration of a pair already begun may still come. On a
  // slow machine the answer may land after a later beat: whole pairs, all the same.
  const int after = occurrences(session->monitored(), kTrigger);
  EXPECT_LE(after, atAnswer + 1) << "the motor ran on after answering";
  EXPECT_EQ(after % 2, 0) << "a beat without its pair";
  EXPECT_EQ(occurrences(session->monitored(), "string \"message-sent-instant\""), after);
  ASSERT_TRUE(driver->tap(kEndButton));
  EXPECT_TRUE(eventually([&] { return released(); })) << "still held after End: " << inhibitors();
  EXPECT_TRUE(eventually([&] { return screenSaverCalls().find("'UnInhibit', [<uint32 7>]") != std::string::npos; }))
      << "the screen saver was not let go: " << screenSaverCalls();
  EXPECT_TRUE(eventually([&] { return sessionManagerCalls().find("'Uninhibit', [<uint32 42>]") != std::string::npos; }))
      << "the session manager's inhibitor was not let go: " << sessionManagerCalls();

  driver->app().signal(SIGTERM);
  const auto status = driver->app().wait(milliseconds(5000));
  ASSERT_TRUE(status) << "the app did not end";
  EXPECT_EQ(*status, 0) << driver->appOutput();
  EXPECT_EQ(driver->appOutput().find("cannot be reached"), std::string::npos) << driver->appOutput();
}

TEST_F(PhoneServices, AKilledAppLeavesNoInhibitorBehind) {
  startBuses(false);
  launchApp();
  std::string why;
  ASSERT_TRUE(driver->stageCall(0, why)) << why;
  ASSERT_TRUE(eventually([&] { return inhibited(); })) << inhibitors();
  driver->app().signal(SIGKILL);
  ASSERT_TRUE(driver->app().wait(milliseconds(5000)));
  EXPECT_TRUE(eventually([&] { return released(); })) << "logind still holds it: " << inhibitors();
}

TEST_F(PhoneServices, ASecondStartRaisesTheFirstWindow) {
  startBuses(false);
  launchApp();
  Env env = x->env();
  for (const Env& bus : {session->env(), system->env()})
    for (const auto& [k, v] : bus) env[k] = v;
  const fs::path app = dir / "app";
  const RunResult second = run({PELLIMORE_BINARY, "--scale", "2", "--defaults", (app / "defaults.sqlite3").string()},
                               milliseconds(15000), env);
  EXPECT_EQ(second.status, 0) << second.output;
  EXPECT_NE(second.output.find("already running; its window was raised"), std::string::npos) << second.output;
  EXPECT_TRUE(driver->app().running()) << driver->appOutput();

  // Without the session bus the second start cannot reach the first, and still stays off its store.
  env["DBUS_SESSION_BUS_ADDRESS"] = "unix:path=" + (dir / "no-bus").string();
  const RunResult third = run({PELLIMORE_BINARY, "--defaults", (app / "defaults.sqlite3").string()}, milliseconds(15000), env);
  EXPECT_EQ(third.status, 1) << third.output;
  EXPECT_NE(third.output.find("already running"), std::string::npos) << third.output;
}

}  // namespace
