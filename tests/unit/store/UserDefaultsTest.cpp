// SPDX-License-Identifier: GPL-3.0-or-later
// The user-defaults store on a good file: reads, held writes, commits and relaunches.
#include "platform/store/UserDefaults.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "StoreFiles.h"
#include "platform/core/AudioOutput.h"
#include "platform/core/Clock.h"
#include "platform/core/Observer.h"
#include "platform/toolkit/Platform.h"
#include "platform/toolkit/URLOpener.h"

namespace {

using kit::Data;
using kit::UserDefaults;
using storetest::ScratchFolder;

// Nearly all the tests here write through one UserDefaults on a scratch file, let it go out of
// scope, and open a second one on the same path to stand for a relaunch. What the second one reads
// is what synchronize() put in the file; what only the first one reads was still held in memory.
// Blobs come from a seeded generator, so the expected bytes can be built again instead of kept.
// The last test goes through a whole Platform, with an observer that logs writes and commits as
// strings in one list.
class UserDefaultsTest : public ::testing::Test {
 protected:
  ScratchFolder folder;
  // Must stay declared after folder: members are initialized in declaration order, and this one
  // calls folder.path().
  std::filesystem::path store = folder.path() / "defaults.sqlite3";
};

// The same size and seed give the same bytes, so a test names its expected value by calling this
// again; another seed gives another blob.
Data jpegLike(std::size_t size, std::uint32_t seed) {
  Data data;
  data.bytes = storetest::noise(size, seed);
  return data;
}

TEST_F(UserDefaultsTest, AbsentKeysReadAsZeroAndNoData) {
  UserDefaults defaults(store);
  EXPECT_EQ(defaults.integerForKey("Mossvarentil"), 0);
  EXPECT_EQ(defaults.dataForKey("image"), std::nullopt);
  EXPECT_TRUE(defaults.entries().empty());
  EXPECT_TRUE(defaults.isPersistent());
  EXPECT_EQ(defaults.notice(), "");
}

TEST_F(UserDefaultsTest, WritesAreVisibleBeforeSynchronizeButNotSavedUntilThen) {
  {
    // The inner scope matters: the store is destroyed without synchronize(), which shows that
    // destruction does not save held writes.
    UserDefaults defaults(store);
    defaults.setInteger(2, "Mossvarentil");
    defaults.setObject(jpegLike(100, 1), "image");
    EXPECT_EQ(defaults.integerForKey("Mossvarentil"), 2);
    EXPECT_EQ(defaults.dataForKey("image"), jpegLike(100, 1));
    EXPECT_EQ(defaults.entries().size(), 2u);
  }
  UserDefaults relaunched(store);
  EXPECT_EQ(relaunched.integerForKey("Mossvarentil"), 0);
  EXPECT_EQ(relaunched.dataForKey("image"), std::nullopt);
}

TEST_F(UserDefaultsTest, SynchronizedValuesSurviveARelaunch) {
  {
    UserDefaults defaults(store);
    defaults.setInteger(1, "Mossvarentil2");
    defaults.setInteger(3, "Mossvarentil");
    // Large enough, at 60,000 bytes, to show that a blob well beyond a few kilobytes comes back
    // whole.
    defaults.setObject(jpegLike(60'000, 2), "image");
    EXPECT_TRUE(defaults.synchronize());
    defaults.setInteger(4, "Mossvarentil");  // overwrites a stored value
    EXPECT_TRUE(defaults.synchronize());
  }
  UserDefaults relaunched(store);
  EXPECT_EQ(relaunched.notice(), "");
  EXPECT_EQ(relaunched.integerForKey("Mossvarentil2"), 1);
  EXPECT_EQ(relaunched.integerForKey("Mossvarentil"), 4);
  // ASSERT, not EXPECT, because the next line dereferences the optional.
  ASSERT_TRUE(relaunched.dataForKey("image"));
  EXPECT_EQ(relaunched.dataForKey("image")->bytes, jpegLike(60'000, 2).bytes);
}

TEST_F(UserDefaultsTest, IntegersAndDataAreKeptApart) {
  UserDefaults defaults(store);
  defaults.setInteger(7, "number");
  defaults.setObject(jpegLike(10, 3), "blob");
  // Asking for the other kind answers as for an absent key: no data for a number, 0 for a blob.
  // Checked on held values first, then on stored ones after the commit.
  EXPECT_EQ(defaults.dataForKey("number"), std::nullopt);
  EXPECT_EQ(defaults.integerForKey("blob"), 0);
  ASSERT_TRUE(defaults.synchronize());

  // The first store is still open here, so this also needs the file to be readable by a second
  // store at the same time.
  UserDefaults relaunched(store);
  EXPECT_EQ(relaunched.integerForKey("number"), 7);
  EXPECT_EQ(relaunched.dataForKey("number"), std::nullopt);
  EXPECT_EQ(relaunched.integerForKey("blob"), 0);
  EXPECT_EQ(relaunched.dataForKey("blob")->bytes, jpegLike(10, 3).bytes);
}

TEST_F(UserDefaultsTest, AKeyChangesKindWhenWrittenWithTheOther) {
  {
    UserDefaults defaults(store);
    defaults.setInteger(5, "key");
    ASSERT_TRUE(defaults.synchronize());
    defaults.setObject(jpegLike(8, 4), "key");
    // The integer 5 is already in the file at this point, so the held data has to hide the stored
    // value and not merely be added beside it.
    EXPECT_EQ(defaults.integerForKey("key"), 0);
    ASSERT_TRUE(defaults.synchronize());
  }
  UserDefaults relaunched(store);
  EXPECT_EQ(relaunched.integerForKey("key"), 0);
  EXPECT_EQ(relaunched.dataForKey("key")->bytes, jpegLike(8, 4).bytes);
}

TEST_F(UserDefaultsTest, ValuesAtTheEdgesRoundTrip) {
  // The limits of long catch a narrowing to 32 bits or a lost sign on the way to the file and
  // back. Zero reads the same as an absent key, so its row cannot tell the two apart.
  const std::vector<std::pair<std::string, long>> numbers = {
      {"zero", 0}, {"negative", -3}, {"largest", LONG_MAX}, {"smallest", LONG_MIN}};
  {
    UserDefaults defaults(store);
    for (const auto& [key, value] : numbers) defaults.setInteger(value, key);
    defaults.setObject(Data{}, "empty");  // empty data must stay data, not turn into "absent"
    defaults.setInteger(9, "");           // even the empty key is a key
    ASSERT_TRUE(defaults.synchronize());
  }
  UserDefaults relaunched(store);
  for (const auto& [key, value] : numbers) EXPECT_EQ(relaunched.integerForKey(key), value) << key;
  // First that the optional holds a value, then that the value has no bytes: checking only for
  // emptiness would not separate stored empty data from an absent key.
  ASSERT_TRUE(relaunched.dataForKey("empty"));
  EXPECT_TRUE(relaunched.dataForKey("empty")->bytes.empty());
  EXPECT_EQ(relaunched.integerForKey(""), 9);
}

TEST_F(UserDefaultsTest, CreatesTheFoldersOfTheStore) {
  // Two missing levels, so creating just the direct parent would not be enough.
  const auto nested = folder.path() / "a" / "b" / "defaults.sqlite3";
  {
    UserDefaults defaults(nested);
    defaults.setInteger(2, "Mossvarentil");
    ASSERT_TRUE(defaults.synchronize());
  }
  EXPECT_EQ(UserDefaults(nested).integerForKey("Mossvarentil"), 2);
}

TEST_F(UserDefaultsTest, SynchronizeWithNothingHeldSucceeds) {
  UserDefaults defaults(store);
  EXPECT_TRUE(defaults.synchronize());
}

// Observes what the store reports to the host.
class RecordingObserver : public kit::Observer {
 public:
  // Writes and commits share one list, so a test can check their order against each other as well
  // as their content.
  std::vector<std::string> events;
  // The value is either an integer or Data; std::get throws if it is neither. Data is logged by
  // length alone, so 42 bytes under "image" become "write image data 42".
  void defaultsWritten(const std::string& key, const kit::DefaultsValue& value) override {
    if (const auto* number = std::get_if<long long>(&value))
      events.push_back("write " + key + "=" + std::to_string(*number));
    else
      events.push_back("write " + key + " data " + std::to_string(std::get<Data>(value).length()));
  }
  void defaultsSynchronized() override { events.push_back("synchronize"); }
};

TEST_F(UserDefaultsTest, ReportsWritesAndCommitsToTheHost) {
  RecordingObserver observer;
  kit::VirtualClock clock;
  kit::SilentAudioOutput audio;
  kit::RecordingURLOpener urls;
  kit::PlatformConfig config;
  config.defaults = store;
  // Built last, so it is destroyed before the clock, observer, audio and opener it was given.
  kit::Platform platform(config, clock, observer, audio, urls);

  UserDefaults& defaults = UserDefaults::standardUserDefaults();
  // Compares addresses: the shared accessor must hand out the running platform's own store, not a
  // second one on the same file.
  EXPECT_EQ(&defaults, &platform.defaults());
  EXPECT_EQ(defaults.file(), store);
  defaults.setInteger(1, "Mossvarentil2");
  defaults.setObject(jpegLike(42, 5), "image");
  EXPECT_TRUE(defaults.synchronize());
  // Comparing the whole list also rules out extra reports, such as a write announced again at the
  // commit.
  EXPECT_EQ(observer.events,
            (std::vector<std::string>{"write Mossvarentil2=1", "write image data 42", "synchronize"}));
}

}  // namespace
