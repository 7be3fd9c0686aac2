// SPDX-License-Identifier: GPL-3.0-or-later
// The audio player on a virtual clock: how long it plays, how it stops, and how it falls silent.
#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

#include "platform/media/AudioPlayer.h"
#include "platform/media/AudioStream.h"
#include "tests/support/SoundFiles.h"
#include "tests/unit/media/sound/AudioTestSupport.h"

namespace {

using namespace audio_test;
using namespace std::chrono_literals;
using Events = std::vector<std::string>;

// Plays ringtones through a real decoder module while the clock, the observer and the output are
// test doubles. A play puts an event in observer.events and, if the output wants samples, a
// PlayingSound in output.played; waitUntil then moves the virtual clock so that the end timer can
// fire. Decoding runs on real threads that the virtual clock doesn't drive, so tests that look at
// decoded sound wait with waitForPreparation or poll the stream. The decoder module must load, or
// each test stops in SetUp.
struct AudioPlayerTest : ::testing::Test, PlatformFixture {
  void SetUp() override {
    ASSERT_NE(kit::AudioModule::shared(), nullptr) << "the decoder module " << kit::AudioModule::defaultFile();
  }
  static kit::AudioPlayer player(std::string_view name) {
    return kit::AudioPlayer::initWithContentsOfURL(kit::URL::fileURLWithPath(resource(name).string()));
  }
  kit::RunLoop& runLoop() { return platform->runLoop(); }
};

TEST_F(AudioPlayerTest, OpensARingtoneWithoutASound) {
  kit::AudioPlayer sonar = player("Sonar.m4r"), phone = player("Old Phone.m4r");
  ASSERT_TRUE(sonar);
  EXPECT_EQ(sonar.fileName(), "Sonar.m4r");
  // The end times below rest on this length.
  EXPECT_DOUBLE_EQ(sonar.duration(), 4.0);
  EXPECT_EQ(sonar.numberOfLoops(), 0);
  EXPECT_FALSE(sonar.isPlaying());
  ASSERT_TRUE(phone);
  EXPECT_EQ(phone.fileName(), "Old Phone.m4r");
  EXPECT_TRUE(observer.events.empty());
  EXPECT_TRUE(output.played.empty()) << "nothing is decoded before a play";
}

TEST_F(AudioPlayerTest, PlaysTheFileOnceMoreForEachLoopThenEndsByItself) {
  const struct {
    long loops;
    // Counted from the play: the four seconds of Sonar.m4r times loops + 1, so 15 loops end after
    // 16 * 4 = 64 s.
    kit::Nanos end;
  } cases[] = {{0, 4s}, {1, 8s}, {15, 64s}};
  for (const auto& c : cases) {
    observer.events.clear();
    // The events are cleared before this gap, so anything the previous case left running would
    // show up in this case's list.
    const kit::Nanos start = clock.now() + 100s;
    waitUntil(start);
    kit::AudioPlayer sonar = player("Sonar.m4r");
    sonar.setNumberOfLoops(c.loops);
    sonar.play();
    EXPECT_TRUE(runLoop().pending().empty()) << "the end of a sound is the platform's own timer";
    // One nanosecond before the end and then the end itself: together the two waits pin the exact
    // moment.
    waitUntil(start + c.end - 1ns);
    EXPECT_TRUE(sonar.isPlaying()) << c.loops;
    EXPECT_EQ(observer.events, (Events{"sound Sonar.m4r " + std::to_string(c.loops)}));
    waitUntil(start + c.end);
    EXPECT_FALSE(sonar.isPlaying()) << c.loops;
    EXPECT_EQ(observer.events, (Events{"sound Sonar.m4r " + std::to_string(c.loops), "sound-end Sonar.m4r"}));
    EXPECT_EQ(runLoop().size(), 0u);
    ASSERT_FALSE(output.played.empty());
    // plays counts the first play too, so 15 loops are handed over as 16.
    EXPECT_EQ(output.played.back()->plays, c.loops + 1);
  }
}

// Every frame a stream has for the device, until it says the sound is over.
std::vector<float> readAll(kit::PcmStream& stream) {
  // Samples are interleaved stereo, so 4096 frames take 8192 floats.
  std::vector<float> all, chunk(4096 * 2);
  for (bool ended = false; !ended;) {
    // got counts frames, hence got * 2 floats below. The last read may bring frames and set ended
    // together; they are appended before the loop looks at ended.
    const std::int64_t got = stream.read(chunk.data(), 4096, ended);
    EXPECT_LE(stream.buffered(), kit::PcmStream::kAheadFrames);
    all.insert(all.end(), chunk.begin(), chunk.begin() + got * 2);
    if (got == 0 && !ended) std::this_thread::sleep_for(1ms);  // the decoder is a little behind
  }
  return all;
}

TEST_F(AudioPlayerTest, APreparedSoundPlaysWholeFromMemory) {
  ScratchFolder scratch;  // a file of its own: nothing of it is decoded yet
  const fs::path file = scratch / "Sonar.m4r";
  fs::copy_file(resource("Sonar.m4r"), file);
  kit::AudioPlayer::prepareToPlay(kit::URL::fileURLWithPath(file.string()));
  // Preparation runs in the background; without this wait the lookup below could come too early.
  kit::AudioModule::waitForPreparation();
  ASSERT_TRUE(kit::AudioModule::shared()->decoded(file, 44100, 2)) << "decoded ahead";

  kit::AudioPlayer sonar = kit::AudioPlayer::initWithContentsOfURL(kit::URL::fileURLWithPath(file.string()));
  sonar.setNumberOfLoops(15);
  sonar.play();
  ASSERT_EQ(output.played.size(), 1u);
  // The reference stays good when played grows, because the vector holds shared pointers and the
  // sound itself doesn't move.
  const kit::PlayingSound& sound = *output.played[0];
  ASSERT_TRUE(sound.pcm);
  EXPECT_FALSE(sound.stream);
  EXPECT_EQ(sound.plays, 16);
  // Four seconds at 44100 frames a second, 176400 frames. A frame is one sample for each channel,
  // so the rate alone counts here.
  EXPECT_EQ(sound.pcm->frames(), 4 * 44100);
  EXPECT_EQ(sound.pcm->sampleRate, 44100);
  EXPECT_EQ(sound.pcm->channels, 2);
  sonar.stop();
  sonar.play();
  ASSERT_EQ(output.played.size(), 2u);
  EXPECT_EQ(output.played[1]->pcm, sound.pcm) << "decoded once";
}

// A sound that was not prepared starts at once all the same: it streams, decoded on a thread of its own,
// exactly as the whole decoding gives it, play after play; and it is decoded whole meanwhile for the next play.
TEST_F(AudioPlayerTest, ASoundNotPreparedStreamsAndIsDecodedWholeMeanwhile) {
  ScratchFolder scratch;
  const fs::path file = scratch / "Alarm.m4r";
  fs::copy_file(resource("Alarm.m4r"), file);
  kit::AudioPlayer alarm = kit::AudioPlayer::initWithContentsOfURL(kit::URL::fileURLWithPath(file.string()));
  alarm.setNumberOfLoops(1);
  alarm.play();
  ASSERT_EQ(output.played.size(), 1u);
  const kit::PlayingSound& sound = *output.played[0];
  EXPECT_FALSE(sound.pcm) << "nothing decoded on the main thread";
  ASSERT_TRUE(sound.stream);
  // Reads both plays to the end; with one loop the stream ends by itself, which readAll needs in
  // order to return.
  const std::vector<float> streamed = readAll(*sound.stream);

  kit::AudioModule::waitForPreparation();
  std::string error;
  const auto whole = kit::AudioModule::shared()->decoded(file, 44100, 2);
  ASSERT_TRUE(whole) << "decoded whole meanwhile";
  // samples holds one play with both channels, so the streamed floats must be exactly twice as
  // many.
  ASSERT_EQ(streamed.size(), 2 * whole->samples.size()) << "two plays";
  EXPECT_TRUE(std::equal(whole->samples.begin(), whole->samples.end(), streamed.begin()));
  // The second play must start right where the first one's samples stop, with no gap or extra
  // frame between them.
  EXPECT_TRUE(std::equal(whole->samples.begin(), whole->samples.end(), streamed.begin() + std::ptrdiff_t(whole->samples.size())));
  alarm.play();
  ASSERT_EQ(output.played.size(), 2u);
  EXPECT_EQ(output.played[1]->pcm, whole) << "the next play plays from memory";
}

// A three-hour ringtone is never held whole: the player opens it at once, its stream holds a second at
// most, and the device gets its frames as they are decoded.
TEST_F(AudioPlayerTest, ALongFileStreamsWithBoundedMemory) {
  ScratchFolder scratch;
  const fs::path file = scratch / "Three hours.m4r";
  testsupport::writeThreeHourRingtone(file);
  const kit::URL url = kit::URL::fileURLWithPath(file.string());
  kit::AudioPlayer::prepareToPlay(url);
  kit::AudioModule::waitForPreparation();
  kit::AudioPlayer ring = kit::AudioPlayer::initWithContentsOfURL(url);
  ASSERT_TRUE(ring);
  EXPECT_DOUBLE_EQ(ring.duration(), 3 * 3600.0);
  // With no last play, ended must stay false however much is read.
  ring.setNumberOfLoops(-1);
  ring.play();
  ASSERT_EQ(output.played.size(), 1u);
  const kit::PlayingSound& sound = *output.played[0];
  EXPECT_FALSE(sound.pcm);
  EXPECT_FALSE(kit::AudioModule::shared()->decoded(file, 44100, 2)) << "never decoded whole";
  ASSERT_TRUE(sound.stream);
  EXPECT_GT(sound.stream->buffered(), 0) << "its first frames were decoded ahead";
  // Filled with ones, so frames that read counts but doesn't write would fail the check for
  // silence.
  std::vector<float> chunk(4096 * 2, 1.0f);
  std::int64_t frames = 0;
  // Three seconds of sound, 132300 frames, are enough to show the stream refilling without reading
  // three hours.
  while (frames < 3 * 44100) {
    bool ended = false;
    const std::int64_t got = sound.stream->read(chunk.data(), 4096, ended);
    ASSERT_FALSE(ended);
    ASSERT_LE(sound.stream->buffered(), kit::PcmStream::kAheadFrames);
    EXPECT_TRUE(std::all_of(chunk.begin(), chunk.begin() + got * 2, [](float v) { return v == 0.0f; }));
    frames += got;
    if (got == 0) std::this_thread::sleep_for(1ms);
  }
  ring.stop();
  EXPECT_TRUE(observer.events.size() == 2u) << "sound, stop";
}

TEST_F(AudioPlayerTest, AnOutputThatWantsNoSoundGetsNoneAndTimeStillRuns) {
  output.pcm = false;
  ScratchFolder scratch;
  const fs::path file = scratch / "Sonar.m4r";
  fs::copy_file(resource("Sonar.m4r"), file);
  kit::AudioPlayer::prepareToPlay(kit::URL::fileURLWithPath(file.string()));
  kit::AudioModule::waitForPreparation();
  EXPECT_FALSE(kit::AudioModule::shared()->decoded(file, 44100, 2)) << "headless, nothing is prepared";
  kit::AudioPlayer sonar = player("Sonar.m4r");
  sonar.play();
  EXPECT_TRUE(output.played.empty());
  // The end comes from the timer on the virtual clock, so it is reported although the output was
  // handed nothing.
  waitUntil(4s);
  EXPECT_EQ(observer.events, (Events{"sound Sonar.m4r 0", "sound-end Sonar.m4r"}));
}

TEST_F(AudioPlayerTest, AnEndlessLoopPlaysUntilStopped) {
  kit::AudioPlayer ring = player("ring.m4r");
  ring.setNumberOfLoops(-1);
  ring.play();
  EXPECT_EQ(runLoop().size(), 0u) << "no end to wait for";
  waitUntil(10h);
  EXPECT_TRUE(ring.isPlaying());
  ASSERT_EQ(output.played.size(), 1u);
  // The same loops + 1 as for a counted play: -1 gives 0.
  EXPECT_EQ(output.played[0]->plays, 0) << "0 plays: without end";
  ring.stop();
  EXPECT_FALSE(ring.isPlaying());
  EXPECT_EQ(observer.events, (Events{"sound ring.m4r -1", "stop ring.m4r"}));
  // The output must be told to stop the very object it was given, since it knows a sound by its
  // address.
  EXPECT_EQ(output.stopped, (std::vector<const kit::PlayingSound*>{output.played[0].get()}));
}

TEST_F(AudioPlayerTest, StopBeforeTheEndLeavesAStoppedPlayerAndNoEnd) {
  kit::AudioPlayer sonar = player("Sonar.m4r");
  sonar.setNumberOfLoops(15);
  sonar.play();
  waitUntil(10s);
  sonar.stop();
  EXPECT_EQ(runLoop().size(), 0u) << "the end timer is cancelled";
  // Runs past the 64 s where 16 plays would have ended; a timer left behind would add a sound-end.
  waitUntil(100s);
  EXPECT_TRUE(sonar) << "the player stays";
  EXPECT_FALSE(sonar.isPlaying());
  EXPECT_EQ(observer.events, (Events{"sound Sonar.m4r 15", "stop Sonar.m4r"}));
  EXPECT_EQ(output.stopped.size(), 1u);
}

TEST_F(AudioPlayerTest, EveryStopIsReportedButOnlyAPlayingSoundIsStopped) {
  kit::AudioPlayer sonar = player("Sonar.m4r");
  sonar.stop();  // never played
  sonar.play();
  sonar.stop();
  sonar.stop();  // stopped already
  waitUntil(5s);
  sonar.play();
  waitUntil(9s);
  sonar.stop();  // ended by itself
  // Four stops give four events, but the output hears of just the one that met a playing sound.
  EXPECT_EQ(observer.events, (Events{"stop Sonar.m4r", "sound Sonar.m4r 0", "stop Sonar.m4r", "stop Sonar.m4r",
                                     "sound Sonar.m4r 0", "sound-end Sonar.m4r", "stop Sonar.m4r"}));
  EXPECT_EQ(output.stopped.size(), 1u);
}

TEST_F(AudioPlayerTest, PlayingAgainStartsFromTheBeginning) {
  kit::AudioPlayer sonar = player("Sonar.m4r");
  sonar.play();
  waitUntil(3s);
  sonar.play();
  // The first play would have ended at 4 s and the second, begun at 3 s, ends at 7 s, so 6 s lies
  // between the two.
  waitUntil(6s);
  EXPECT_TRUE(sonar.isPlaying()) << "the first play's end is cancelled";
  waitUntil(7s);
  EXPECT_EQ(observer.events, (Events{"sound Sonar.m4r 0", "sound Sonar.m4r 0", "sound-end Sonar.m4r"}));
  ASSERT_EQ(output.played.size(), 2u);
  // Playing again takes the first sound off the output, yet the events show no stop for it.
  EXPECT_EQ(output.stopped, (std::vector<const kit::PlayingSound*>{output.played[0].get()}));
}

TEST_F(AudioPlayerTest, AFileThatCannotBeOpenedGivesNoPlayerAndNothingElse) {
  ScratchFolder scratch;
  for (const BadFile& bad : badFiles()) {
    observer.events.clear();
    kit::AudioPlayer none = kit::AudioPlayer::initWithContentsOfURL(kit::URL::fileURLWithPath(bad.make(scratch).string()));
    EXPECT_FALSE(none) << bad.why;
    // Calls on an empty player must do nothing. Even stop adds no event here, though a real player
    // that never played reports one.
    none.setNumberOfLoops(15);
    none.play();
    none.stop();
    EXPECT_FALSE(none.isPlaying());
    EXPECT_EQ(none.fileName(), "");
    EXPECT_EQ(none.duration(), 0.0);
    EXPECT_EQ(observer.events, (Events{"no-player " + bad.name})) << bad.why;
  }
  EXPECT_EQ(runLoop().size(), 0u);
  EXPECT_TRUE(output.played.empty());
}

TEST_F(AudioPlayerTest, AWebAddressGivesNoPlayer) {
  kit::AudioPlayer none = kit::AudioPlayer::initWithContentsOfURL(kit::URL::URLWithString("https://example.com/Sonar.m4r"));
  EXPECT_FALSE(none);
  // The event carries the last part of the address, as it carries the file name for a file.
  EXPECT_EQ(observer.events, (Events{"no-player Sonar.m4r"}));
}

TEST_F(AudioPlayerTest, ReplacingAPlayingPlayerSilencesIt) {
  kit::AudioPlayer audioPlayer = player("ring.m4r");
  audioPlayer.setNumberOfLoops(-1);
  audioPlayer.play();
  // The new player is made before the old one is let go. Losing its last handle while playing is
  // reported as silenced, not as stop.
  audioPlayer = player("Sonar.m4r");  // as the reminder takes the field over
  EXPECT_EQ(observer.events, (Events{"sound ring.m4r -1", "silenced ring.m4r"}));
  ASSERT_EQ(output.played.size(), 1u);
  EXPECT_EQ(output.stopped, (std::vector<const kit::PlayingSound*>{output.played[0].get()}));
  audioPlayer.setNumberOfLoops(15);
  audioPlayer.play();
  EXPECT_EQ(observer.events.back(), "sound Sonar.m4r 15");
}

TEST_F(AudioPlayerTest, ReleasingAPlayingPlayerCancelsItsEnd) {
  {
    kit::AudioPlayer sonar = player("Sonar.m4r");
    sonar.setNumberOfLoops(15);
    sonar.play();
    kit::AudioPlayer copy = sonar;  // handles share one player
  }
  // Were the timer to own the player, the sound would go on until 64 s with no handle left.
  EXPECT_EQ(runLoop().size(), 0u) << "the end timer does not keep the player";
  waitUntil(100s);
  // Two handles went away but the sound is silenced once, with the last of them.
  EXPECT_EQ(observer.events, (Events{"sound Sonar.m4r 15", "silenced Sonar.m4r"}));
}

TEST_F(AudioPlayerTest, ReleasingAQuietPlayerSaysNothing) {
  {
    // One player for each quiet state: stopped by hand, ended by itself and never played. None may
    // add a silenced event when the block closes.
    kit::AudioPlayer stopped = player("Sonar.m4r"), ended = player("Alarm.m4r"), unplayed = player("ring.m4r");
    stopped.play();
    stopped.stop();
    ended.play();
    waitUntil(4s);
  }
  EXPECT_EQ(observer.events,
            (Events{"sound Sonar.m4r 0", "stop Sonar.m4r", "sound Alarm.m4r 0", "sound-end Alarm.m4r"}));
}

TEST_F(AudioPlayerTest, APlayerMayOutliveThePlatform) {
  kit::AudioPlayer sonar = player("Sonar.m4r");
  sonar.setNumberOfLoops(-1);
  sonar.play();
  // Destroys the platform in the middle of an endless play; the observer belongs to the fixture
  // and is still there to be checked.
  platform.reset();
  sonar = kit::AudioPlayer();  // released with no platform left to tell
  // No silenced event follows, unlike a release while the platform lives.
  EXPECT_EQ(observer.events, (Events{"sound Sonar.m4r -1"}));
}

}  // namespace
