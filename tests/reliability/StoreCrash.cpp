// SPDX-License-Identifier: GPL-3.0-or-later
// Launches the headless host again and again against one settings store, kills it with SIGKILL at
// random moments (often right as a value is being written), and checks after every run that the store
// opens, passes its integrity check and holds only values some prefix of the run's writes could leave:
// the counter one of 0, 2, 3, 4, 5, the flag 0 or 1, the image a whole JPEG the app stored.
//
// usage: pellimore_store_crash PELLIMORE RESOURCES WORKDIR
//   PELLIMORE_STORE_KILLS  how many kills to survive (300 by default)
//   PELLIMORE_STORE_SEED   the random seed, to repeat a run
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/reliability/Child.h"
#include "tests/reliability/StoreFile.h"

namespace fs = std::filesystem;
using reliability::StoreState;
using Bytes = std::vector<std::uint8_t>;
using SteadyClock = std::chrono::steady_clock;

namespace {

struct Failure : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// One launch: its script, and every value each key takes in the order the app writes them (the first
// being what the store held before), so that a kill anywhere leaves one of them.
struct Plan {
  std::string script;
  std::vector<long long> counters;
  std::vector<long long> flags;
  std::vector<std::optional<Bytes>> images;
  std::vector<std::string> picked;  // photo file names, in order
  int writes = 0;                   // how many values the app writes (each followed by a commit)
};

std::string quoted(const std::string& word) { return word.find(' ') == std::string::npos ? word : '"' + word + '"'; }

// What a user does in one launch, from what the store holds. The alerts come one at a time, in the
// order they were shown: the welcome (when the flag is not 1) before the rating prompt (counter 4);
// the welcome's "OK" queues the auto-lock note, "Rate now" the thank-you alert.
Plan makePlan(const StoreState& before, std::mt19937& rng, const std::vector<std::string>& photos,
              const std::map<std::string, Bytes>& jpegOf, bool answerAll, std::optional<std::string> pick) {
  auto chance = [&](double p) { return std::bernoulli_distribution(p)(rng); };
  Plan plan;
  plan.counters = {before.counter};
  plan.flags = {before.flag};
  plan.images = {before.image};
  std::ostringstream script;
  script << "launch\n";

  std::vector<std::string> alerts;  // the queue, front first
  if (before.flag != 1) {
    plan.flags.push_back(1);
    ++plan.writes;
    alerts.push_back("welcome");
  }
  if (before.counter == 4) alerts.push_back("rating");
  if (before.counter == 3 || before.counter == 2) {
    plan.counters.push_back(before.counter + 1);
    ++plan.writes;
  }

  // Answer the alerts, or stop (leaving them open, as a user who quits the app would).
  bool stopped = false;
  while (!alerts.empty()) {
    if (!answerAll && chance(0.15)) {
      stopped = true;
      break;
    }
    const std::string alert = alerts.front();
    alerts.erase(alerts.begin());
    if (alert == "welcome") {
      script << "alert OK\n";
      plan.counters.push_back(2);
      ++plan.writes;
      alerts.push_back("note");
    } else if (alert == "rating") {
      if (answerAll || chance(0.7)) {
        script << "alert later\n";
        plan.counters.push_back(3);
      } else {
        script << "alert " << quoted("Rate now") << '\n';
        plan.counters.push_back(5);
        alerts.push_back("thanks");
      }
      ++plan.writes;
    } else if (alert == "note") {
      script << "alert " << quoted("i will change it") << '\n';
    } else {
      script << "alert OK\n";
    }
  }

  // Pick photos, only reachable with no alert up.
  if (!stopped) {
    const int picks = pick ? 1 : std::uniform_int_distribution<int>(0, 2)(rng);
    for (int i = 0; i < picks; ++i) {
      const std::string photo = pick ? *pick : photos[std::uniform_int_distribution<std::size_t>(0, photos.size() - 1)(rng)];
      script << "send CHBG:\nphoto " << photo << '\n';
      plan.picked.push_back(photo);
      if (auto it = jpegOf.find(photo); it != jpegOf.end()) plan.images.push_back(it->second);
      ++plan.writes;
    }
  }
  if (answerAll || chance(0.5)) script << "quit\n";
  plan.script = script.str();
  return plan;
}

template <typename T>
bool contains(const std::vector<T>& values, const T& value) {
  return std::find(values.begin(), values.end(), value) != values.end();
}

std::string describe(const std::optional<Bytes>& image) {
  return image ? std::to_string(image->size()) + " bytes" : std::string("none");
}

class Harness {
 public:
  Harness(fs::path pellimore, fs::path resources, fs::path work)
      : m_pellimore(std::move(pellimore)), m_resources(std::move(resources)), m_work(std::move(work)) {
    fs::remove_all(m_work);
    fs::create_directories(m_work);
    m_photos = reliability::makePhotos(m_work / "photos", 3);
  }

  // Learns what the app stores for each photo (its own JPEG encoding) and how long a launch takes.
  void calibrate(std::mt19937& rng) {
    std::vector<double> seconds;
    for (const auto& photo : m_photos) {
      const fs::path store = m_work / ("calibrate-" + photo) / "defaults.sqlite3";
      fs::create_directories(store.parent_path());
      Plan plan = makePlan(StoreState{}, rng, m_photos, m_jpegOf, true, photo);
      const auto start = SteadyClock::now();
      const auto end = launch(plan, store, std::nullopt, -1);
      seconds.push_back(std::chrono::duration<double>(SteadyClock::now() - start).count());
      if (end.killed || end.exitStatus != 0) throw Failure("calibration: the launch did not end well" + traceOf(end));
      const StoreState state = reliability::readStore(store);
      if (!state.image) throw Failure("calibration: picking " + photo + " stored no image" + traceOf(end));
      m_jpegOf[photo] = *state.image;
    }
    std::sort(seconds.begin(), seconds.end());
    m_launchTime = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::duration<double>(seconds[seconds.size() / 2]));
  }

  struct Tally {
    int runs = 0, kills = 0, killsInWrites = 0, finished = 0, newUsers = 0;
  };

  Tally hammer(std::mt19937& rng, int wantedKills) {
    Tally tally;
    const fs::path store = m_work / "store" / "defaults.sqlite3";
    fs::create_directories(store.parent_path());
    StoreState state;  // a missing store reads as empty
    int runsDone = 0;  // runs since the user rated: nothing but the image is written any more
    while (tally.kills < wantedKills) {
      if (state.counter == 5 && state.flag == 1 && ++runsDone > 10) {
        reliability::forgetUser(store);
        state.counter = state.flag = 0;
        runsDone = 0;
        ++tally.newUsers;
      }
      if (tally.runs > 10 * wantedKills + 100) throw Failure("too few runs were killed; is the kill timing right?");
      ++tally.runs;
      const Plan plan = makePlan(state, rng, m_photos, m_jpegOf, false, std::nullopt);
      // Half the kills at any moment of the launch, half just after the n-th value was handed to the store.
      std::optional<SteadyClock::time_point> killAt;
      int killAfterWrite = -1;
      if (plan.writes > 0 && std::bernoulli_distribution(0.5)(rng)) {
        killAfterWrite = std::uniform_int_distribution<int>(1, plan.writes)(rng);
      } else {
        const auto within = std::uniform_int_distribution<long>(0, m_launchTime.count() * 6 / 5)(rng);
        killAt = SteadyClock::now() + std::chrono::microseconds(within);
      }
      const auto end = launch(plan, store, killAt, killAfterWrite, &rng);
      const StoreState after = check(store, plan, end, tally.runs);
      if (end.killed) {
        ++tally.kills;
        if (killAfterWrite > 0) ++tally.killsInWrites;
      } else {
        ++tally.finished;
      }
      state = after;
    }
    return tally;
  }

 private:
  reliability::RunEnd launch(const Plan& plan, const fs::path& store, std::optional<SteadyClock::time_point> killAt,
                             int killAfterWrite, std::mt19937* rng = nullptr) {
    const fs::path scriptFile = m_work / "script.txt";
    std::ofstream(scriptFile) << plan.script;
    reliability::Child child({m_pellimore.string(), "--headless", "--script", scriptFile.string(), "--defaults",
                              store.string(), "--photos", (m_work / "photos").string(), "--resources",
                              m_resources.string()},
                             m_work / "stderr.txt");
    int writesSeen = 0;
    return child.run(killAt, [&](const std::string& line) -> std::optional<std::chrono::microseconds> {
      if (killAfterWrite < 0 || line.find("\"event\":\"defaults\"") == std::string::npos) return std::nullopt;
      if (++writesSeen != killAfterWrite) return std::nullopt;
      // The commit follows at once and takes about half a millisecond: land anywhere in or around it.
      return std::chrono::microseconds(std::uniform_int_distribution<int>(0, 1500)(*rng));
    });
  }

  std::string traceOf(const reliability::RunEnd& end) const {
    std::ostringstream out;
    out << "\n  exit status " << end.exitStatus << (end.killed ? " (killed)" : "") << "\n  trace:";
    for (const auto& line : end.trace) out << "\n    " << line;
    std::ifstream errors(m_work / "stderr.txt");
    out << "\n  stderr: " << errors.rdbuf();
    return out.str();
  }

  StoreState check(const fs::path& store, const Plan& plan, const reliability::RunEnd& end, int run) const {
    auto fail = [&](const std::string& what) {
      throw Failure("run " + std::to_string(run) + ": " + what + "\n  script:\n" + plan.script + traceOf(end));
    };
    for (const auto& line : end.trace) {
      if (line.find("\"event\":\"notice\"") != std::string::npos) fail("the app found the store bad");
      if (line.find("\"event\":\"error\"") != std::string::npos) fail("the script went wrong");
    }
    for (const auto& entry : fs::directory_iterator(store.parent_path()))
      if (entry.path().filename().string().find(".bad-") != std::string::npos)
        fail("the store was set aside as " + entry.path().string());
    if (!fs::exists(store)) {
      if (plan.writes == 0 || end.killed) return StoreState{};
      fail("no store after a launch that wrote to it");
    }
    StoreState state;
    try {
      state = reliability::readStore(store);
    } catch (const std::runtime_error& e) {
      fail(e.what());
    }
    if (!contains<long long>({0, 2, 3, 4, 5}, state.counter)) fail("the counter is " + std::to_string(state.counter));
    if (state.flag != 0 && state.flag != 1) fail("the flag is " + std::to_string(state.flag));
    if (end.killed) {
      if (!contains(plan.counters, state.counter)) fail("the counter " + std::to_string(state.counter) + " was never written");
      if (!contains(plan.flags, state.flag)) fail("the flag " + std::to_string(state.flag) + " was never written");
      if (!contains(plan.images, state.image)) fail("the image (" + describe(state.image) + ") is none the app stored");
    } else {
      if (end.exitStatus != 0) fail("the launch failed");
      if (state.counter != plan.counters.back() || state.flag != plan.flags.back() || state.image != plan.images.back())
        fail("a finished launch left counter " + std::to_string(state.counter) + ", flag " + std::to_string(state.flag) +
             ", image " + describe(state.image) + "; expected " + std::to_string(plan.counters.back()) + ", " +
             std::to_string(plan.flags.back()) + ", " + describe(plan.images.back()));
    }
    return state;
  }

  fs::path m_pellimore, m_resources, m_work;
  std::vector<std::string> m_photos;
  std::map<std::string, Bytes> m_jpegOf;
  std::chrono::microseconds m_launchTime{100'000};
};

long envNumber(const char* name, long fallback, long max) {
  const char* text = std::getenv(name);
  if (!text || !*text) return fallback;
  char* endp = nullptr;
  const long v = std::strtol(text, &endp, 10);
  if (*endp || v <= 0 || v > max)
    throw std::runtime_error(std::string(name) + " must be a number from 1 to " + std::to_string(max) + ", not '" + text + "'");
  return v;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::cerr << "usage: pellimore_store_crash PELLIMORE RESOURCES WORKDIR\n";
    return 2;
  }
  try {
    const int kills = static_cast<int>(envNumber("PELLIMORE_STORE_KILLS", 300, 10'000'000));
    const auto seed = static_cast<std::uint32_t>(envNumber("PELLIMORE_STORE_SEED", static_cast<long>(std::random_device{}() % 1'000'000'000 + 1), 1'000'000'000));
    std::mt19937 rng(seed);
    std::cout << "store-crash: seed " << seed << " (PELLIMORE_STORE_SEED repeats it), " << kills << " kills wanted\n";
    const auto start = SteadyClock::now();
    Harness harness(argv[1], argv[2], argv[3]);
    harness.calibrate(rng);
    const auto tally = harness.hammer(rng, kills);
    const double seconds = std::chrono::duration<double>(SteadyClock::now() - start).count();
    std::cout << "store-crash: the store survived " << tally.kills << " kills (" << tally.killsInWrites
              << " just after a write began) in " << tally.runs << " launches (" << tally.finished
              << " ended by themselves, " << tally.newUsers << " new users), " << seconds << " s\n";
    return 0;
  } catch (const std::exception& e) {
    std::cerr << "store-crash: " << e.what() << '\n';
    return 1;
  }
}
