// SPDX-License-Identifier: GPL-3.0-or-later
// Several instances of the app on one settings store at once, as separate processes started together:
// on a fresh store and on an existing one, in pairs and in groups. Every launch saves (none runs
// "without saving" because another held the lock a moment), every launch advances the launch counter
// from the value stored when it writes (none is lost), and the photo stored is a whole one. A store
// holding a large photo is not read whole at launch.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/media/ImageCodec.h"
#include "platform/media/PhotoAlbum.h"
#include "platform/store/UserDefaults.h"
#include "tests/support/Files.h"
#include "tests/unit/reliability/RunProgram.h"

namespace {

namespace fs = std::filesystem;
using reliability_test::Finished;
using testsupport::ScratchFolder;

const fs::path kPhotos = PELLIMORE_SOURCE_DIR "/tests/fixtures/photos";

struct Group {
  std::vector<Finished> runs;
  long peakKilobytes = 0;  // the largest of the runs
};

// Starts `scripts.size()` instances together on `store`, one script each, and waits for them all.
Group runTogether(const fs::path& scratch, const fs::path& store, const std::vector<std::string>& scripts) {
  std::vector<reliability_test::Started> started;
  for (std::size_t i = 0; i < scripts.size(); ++i) {
    const fs::path dir = scratch / ("run" + std::to_string(i));
    fs::create_directories(dir);
    testsupport::writeText(dir / "s.script", scripts[i]);
    started.push_back(reliability_test::startProgram(
        {PELLIMORE_BINARY, "--headless", "--script", (dir / "s.script").string(), "--resources", PELLIMORE_RESOURCE_DIR,
         "--defaults", store.string(), "--contacts", (dir / "none.vcf").string(), "--photos", kPhotos.string()},
        dir));
  }
  Group group;
  for (auto& s : started) {
    group.runs.push_back(reliability_test::finishProgram(s));
    group.peakKilobytes = std::max(group.peakKilobytes, s.peakKilobytes);
  }
  return group;
}

void seed(const fs::path& store, long counter, long flag) {
  kit::UserDefaults defaults(store);
  defaults.setInteger(counter, "Mossvarentil");
  defaults.setInteger(flag, "Mossvarentil2");
  ASSERT_TRUE(defaults.synchronize());
}

// Every run ended by itself with status 0 and saved what it wrote.
void expectAllSaved(const Group& group) {
  for (const auto& run : group.runs) {
    EXPECT_EQ(run.signal, 0);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err.find("without saving"), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("not saved"), std::string::npos) << run.err;
  }
}

TEST(TwoInstances, SimultaneousFirstLaunchesOnAFreshStoreBothSave) {
  for (int round = 0; round < 12; ++round) {
    ScratchFolder scratch;
    const fs::path store = scratch / "defaults.sqlite3";
    const Group pair = runTogether(scratch.path(), store, {"launch\nquit\n", "launch\nquit\n"});
    expectAllSaved(pair);
    kit::UserDefaults after(store);
    EXPECT_EQ(after.integerForKey("Mossvarentil2"), 1) << "round " << round;
  }
}

struct CounterCase {
  long before;
  int instances;
  long after;  // as if they had launched one after another
};

void PrintTo(const CounterCase& c, std::ostream* os) {
  *os << c.instances << " launches at once from counter " << c.before;
}

class LaunchCounter : public testing::TestWithParam<CounterCase> {};

TEST_P(LaunchCounter, NoIncrementIsLostBetweenInstancesLaunchedTogether) {
  const CounterCase& c = GetParam();
  for (int round = 0; round < 4; ++round) {
    ScratchFolder scratch;
    const fs::path store = scratch / "defaults.sqlite3";
    seed(store, c.before, 1);
    const Group group = runTogether(scratch.path(), store, std::vector<std::string>(std::size_t(c.instances), "launch\nquit\n"));
    expectAllSaved(group);
    kit::UserDefaults after(store);
    EXPECT_EQ(after.integerForKey("Mossvarentil"), c.after) << "round " << round;
  }
}

INSTANTIATE_TEST_SUITE_P(Groups, LaunchCounter,
                         testing::Values(CounterCase{2, 2, 4}, CounterCase{2, 3, 4}, CounterCase{3, 2, 4}, CounterCase{5, 3, 5}),
                         [](const testing::TestParamInfo<CounterCase>& info) {
                           return "from" + std::to_string(info.param.before) + "_" + std::to_string(info.param.instances) +
                                  "instances";
                         });

std::string pickPhoto(const std::string& name) {
  return "launch\nsend incoming\ntype Text Bob\nsend Next1:\ntap backgroundButton\nphoto " + name + "\nquit\n";
}

// Another program holds the store's write lock for longer than a commit takes, while a group picks
// photos: each write waits for it and goes through, and the stored photo is a whole one.
TEST(TwoInstances, PhotosPickedTogetherWhileTheStoreIsLockedAreSaved) {
  ScratchFolder scratch;
  const fs::path store = scratch / "defaults.sqlite3";
  seed(store, 5, 1);
  sqlite3* holder = nullptr;
  ASSERT_EQ(sqlite3_open(store.c_str(), &holder), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(holder, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  std::thread release([holder] {
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    sqlite3_exec(holder, "COMMIT", nullptr, nullptr, nullptr);
  });
  const Group group = runTogether(scratch.path(), store,
                                  {pickPhoto("Beach.jpg"), pickPhoto("Sunset.png"), pickPhoto("Beach.jpg"), "launch\nquit\n"});
  release.join();
  sqlite3_close(holder);
  expectAllSaved(group);
  for (std::size_t i = 0; i < 3; ++i)
    EXPECT_NE(group.runs[i].out.find(R"("event":"defaults","key":"image")"), std::string::npos) << group.runs[i].out;
  kit::UserDefaults after(store);
  const auto image = after.dataForKey("image");
  ASSERT_TRUE(image.has_value());
  const auto pixels = kit::codec::decodeMemory(image->bytes, kit::kMaxPhotoDimension);
  ASSERT_TRUE(pixels.has_value()) << pixels.error().message;
  EXPECT_GT(pixels->width, 0);
  EXPECT_EQ(after.integerForKey("Mossvarentil"), 5);
}

// A store holding a 100 MB "image" (the app writes it and never reads it back at launch) costs no
// memory at launch: the value is read only when asked for.
TEST(TwoInstances, ALargeStoredPhotoIsNotReadAtLaunch) {
  ScratchFolder scratch;
  const fs::path small = scratch / "small.sqlite3", large = scratch / "large.sqlite3";
  seed(small, 5, 1);
  seed(large, 5, 1);
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(large.c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db, "INSERT INTO defaults (key, value) VALUES ('image', zeroblob(100 * 1024 * 1024))", nullptr,
                         nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(db);
  const long baseline = runTogether(scratch / "a", small, {"launch\ndump\nquit\n"}).peakKilobytes;
  const Group big = runTogether(scratch / "b", large, {"launch\ndump\nquit\n"});
  expectAllSaved(big);
  EXPECT_NE(big.runs[0].out.find(R"("image":{"bytes":104857600})"), std::string::npos) << "the dump shows its size";
  std::printf("[ figure ] peak memory at launch: %ld KB with a small store, %ld KB with a 100 MB photo stored\n", baseline,
              big.peakKilobytes);
  EXPECT_LT(big.peakKilobytes - baseline, 30L * 1024) << "KB";
}

}  // namespace
