// SPDX-License-Identifier: GPL-3.0-or-later
// Ten thousand staged calls in one launch of the headless host: start, ring, answer (and talk) or decline
// in turn, end, and every reminder that comes up answered (one comes ten minutes after the last call, so
// every hundredth call is left that long). Memory must not grow with the calls, and the run loop must hold
// nothing but the one reminder of the last call.
//
// PELLIMORE_SOAK_CALLS sets the number of calls; under AddressSanitizer the default is 2,000, which keeps
// the run short there, and the memory check is left to LeakSanitizer (its quarantine of freed memory makes
// the resident size follow the allocator rather than the app).
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <streambuf>
#include <string>

#include "host/headless/HeadlessHost.h"
#include "platform/toolkit/Platform.h"
#include "platform/store/UserDefaults.h"

#if defined(__SANITIZE_ADDRESS__)
#define PELLIMORE_SOAK_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PELLIMORE_SOAK_UNDER_ASAN 1
#endif
#endif

namespace {

namespace fs = std::filesystem;

#ifdef PELLIMORE_SOAK_UNDER_ASAN
constexpr bool kUnderAsan = true;
constexpr long kDefaultCalls = 2'000;
#else
constexpr bool kUnderAsan = false;
constexpr long kDefaultCalls = 10'000;
#endif

// The trace and the log are counted, not kept: a kept trace would be the memory that grows.
class CountingBuffer final : public std::streambuf {
 public:
  long lines = 0;

 protected:
  int overflow(int c) override {
    if (c == '\n') ++lines;
    return c == traits_type::eof() ? 0 : c;
  }
  std::streamsize xsputn(const char* s, std::streamsize n) override {
    for (std::streamsize i = 0; i < n; ++i) lines += s[i] == '\n';
    return n;
  }
};

long residentBytes() {
  std::ifstream statm("/proc/self/statm");
  long size = 0, resident = 0;
  statm >> size >> resident;
  return resident * ::sysconf(_SC_PAGESIZE);
}

long callCount() {
  if (const char* n = std::getenv("PELLIMORE_SOAK_CALLS"); n && std::atol(n) > 0) return std::atol(n);
  return kDefaultCalls;
}

headless::Command command(const std::string& name, std::vector<std::string> args = {}) {
  return headless::Command{0, name, std::move(args)};
}

class Soak : public testing::Test {
 protected:
  void SetUp() override {
    m_dir = fs::temp_directory_path() / ("pellimore-soak-" + std::to_string(::getpid()));
    fs::create_directories(m_dir);
    {
      kit::UserDefaults store(m_dir / "defaults.sqlite3");  // past the launch prompts
      store.setInteger(5, "Mossvarentil");
      store.setInteger(1, "Mossvarentil2");
      store.synchronize();
    }
    m_oldErr = std::cerr.rdbuf(&m_log);
  }
  void TearDown() override {
    std::cerr.rdbuf(m_oldErr);
    std::error_code ec;
    fs::remove_all(m_dir, ec);
  }

  fs::path m_dir;
  CountingBuffer m_log;
  std::streambuf* m_oldErr = nullptr;
};

TEST_F(Soak, TenThousandCallsInOneLaunchKeepMemoryAndTimersFlat) {
  const long calls = callCount();
  const long firstSample = std::max(1L, calls / 10);
  CountingBuffer traceLines;
  std::ostream trace(&traceLines);
  kit::PlatformConfig paths;
  paths.resources = PELLIMORE_RESOURCE_DIR;
  paths.defaults = m_dir / "defaults.sqlite3";
  paths.contacts = m_dir / "contacts.vcf";
  paths.photos = m_dir / "photos";
  headless::HeadlessHost host(paths, trace, std::cerr);

  host.execute(command("launch"));
  host.execute(command("send", {"incoming"}));
  host.execute(command("type", {"Text", "Bob"}));
  host.execute(command("send", {"Next1:"}));
  host.execute(command("select", {"pickerView", "0"}));  // 5 seconds

  kit::Platform& platform = kit::Platform::current();
  long reminders = 0, largestLoop = 0;
  long residentAtFirstSample = 0, residentAtEnd = 0;
  const auto started = std::chrono::steady_clock::now();

  for (long call = 1; call <= calls; ++call) {
    host.execute(command("send", {"Start"}));
    host.execute(command("wait", {"8"}));  // rings at 5 s, vibrates at 7.6 s
    if (call % 2 == 0) {
      host.execute(command("send", {"answer"}));
      host.execute(command("wait", {"3"}));  // the call clock runs
      host.execute(command("send", {"End"}));
    } else {
      host.execute(command("send", {"Decline"}));
    }
    host.execute(command("wait", {"1"}));  // the last half of a vibration pair (0.6 s after the first) is done
    // One reminder comes ten minutes after the last call: every hundredth call is left that long.
    const bool leftAlone = call % 100 == 0;
    if (leftAlone) host.execute(command("wait", {"600"}));
    // Every reminder that came up is answered: "OK" stops its sound.
    while (!platform.alerts().empty()) {
      EXPECT_EQ(platform.alerts().front().tag(), 4);
      host.execute(command("alert", {"OK"}));
      ++reminders;
    }
    // Nothing is left on the loop but the one reminder of the last call, until it has come.
    const auto pending = platform.runLoop().pending();
    std::string others;
    for (const auto& t : pending)
      if (t.op != "ExitCount") others += " " + t.op;
    ASSERT_EQ(others, "") << "after call " << call << ", timers other than reminders are pending";
    ASSERT_EQ(static_cast<long>(pending.size()), leftAlone ? 0L : 1L) << "after call " << call;
    ASSERT_LE(platform.runLoop().size(), pending.size() + 1) << "at most the reminder sound's end besides";
    largestLoop = std::max(largestLoop, static_cast<long>(platform.runLoop().size()));

    if (call == firstSample) residentAtFirstSample = residentBytes();
  }
  residentAtEnd = residentBytes();
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();

  std::printf("[ figure ] %ld calls (%ld reminders answered) in %.1f s, %.0f virtual hours; %ld trace lines\n", calls,
              reminders, seconds, kit::nanosToSeconds(host.clock().now()) / 3600, traceLines.lines);
  std::printf("[ figure ] resident memory after %ld calls: %.1f MB, after %ld: %.1f MB (growth %+.2f MB)\n", firstSample,
              residentAtFirstSample / 1048576.0, calls, residentAtEnd / 1048576.0,
              (residentAtEnd - residentAtFirstSample) / 1048576.0);
  std::printf("[ figure ] run loop: at most %ld timers at once\n", largestLoop);

  EXPECT_EQ(reminders, calls / 100) << "one reminder after each hundredth call, left alone ten minutes";
  if (!kUnderAsan) {
    EXPECT_LT(residentAtEnd - residentAtFirstSample, 2L << 20) << "bytes of growth";
  }
  host.execute(command("quit"));
}

}  // namespace
