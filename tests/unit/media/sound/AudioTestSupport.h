// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A platform on a virtual clock for the sound tests: an observer that writes down the sound events,
// an output that records what it is handed, and bad sound files made in a temporary folder.
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "host/headless/VirtualTime.h"
#include "tests/support/SoundFiles.h"
#include "platform/media/AudioModule.h"
#include "platform/toolkit/Platform.h"
#include "tests/support/Files.h"

namespace audio_test {

namespace fs = std::filesystem;

inline fs::path resource(std::string_view name) { return fs::path(PELLIMORE_RESOURCE_DIR) / name; }

struct SoundEvents final : kit::Observer {
  std::vector<std::string> events;
  void soundStarted(const std::string& f, long loops) override { events.push_back("sound " + f + " " + std::to_string(loops)); }
  void soundStopped(const std::string& f) override { events.push_back("stop " + f); }
  void soundEnded(const std::string& f) override { events.push_back("sound-end " + f); }
  void soundSilenced(const std::string& f) override { events.push_back("silenced " + f); }
  void soundUnavailable(const std::string& f) override { events.push_back("no-player " + f); }
  void logged(const std::string& text) override { events.push_back("log " + text); }
};

// An output like the window's: it wants PCM and keeps every sound it is given.
struct RecordingOutput final : kit::AudioOutput {
  bool pcm = true;
  std::vector<std::shared_ptr<const kit::PlayingSound>> played;
  std::vector<const kit::PlayingSound*> stopped;
  void play(std::shared_ptr<const kit::PlayingSound> sound) override { played.push_back(std::move(sound)); }
  void stop(const kit::PlayingSound* sound) override { stopped.push_back(sound); }
  [[nodiscard]] bool wantsPcm() const override { return pcm; }
};

using testsupport::ScratchFolder;

inline std::string readBytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Files that are not sounds a player can open, each named .m4r as a ringtone would be.
struct BadFile {
  std::string name;
  std::string why;
  fs::path (*make)(const ScratchFolder&);
};

inline const std::vector<BadFile>& badFiles() {
  static const std::vector<BadFile> files{
      {"Missing.m4r", "no such file", [](const ScratchFolder& s) { return s.path() / "Missing.m4r"; }},
      {"Empty.m4r", "zero bytes", [](const ScratchFolder& s) { return s.write("Empty.m4r", ""); }},
      {"Notes.m4r", "a text file",
       [](const ScratchFolder& s) { return s.write("Notes.m4r", "Ringtones to try:\nSonar\nMarimba\n"); }},
      {"Half.m4r", "the first half of a real ringtone",
       [](const ScratchFolder& s) {
         const std::string bytes = readBytes(resource("Sonar.m4r"));
         return s.write("Half.m4r", bytes.substr(0, bytes.size() / 2));
       }},
      // Opened as a file, a FIFO waits for a writer that never comes; a folder has nothing to read.
      {"Pipe.m4r", "a FIFO",
       [](const ScratchFolder& s) {
         const fs::path pipe = s.path() / "Pipe.m4r";
         if (!fs::exists(pipe) && ::mkfifo(pipe.c_str(), 0600) != 0) throw std::runtime_error("mkfifo " + pipe.string());
         return pipe;
       }},
      // A header may name up to 255 channels; no sound can be played from more than the resampler mixes.
      {"Many.wav", "a WAV of 255 channels",
       [](const ScratchFolder& s) {
         const fs::path file = s.path() / "Many.wav";
         testsupport::writeWav(file, 8000, 255, 800, [](std::int64_t, int) { return 0; });
         return file;
       }},
      {"Folder.m4r", "a folder",
       [](const ScratchFolder& s) {
         fs::create_directories(s.path() / "Folder.m4r");
         return s.path() / "Folder.m4r";
       }},
  };
  return files;
}

// The platform of one launch, on a virtual clock.
struct PlatformFixture {
  kit::VirtualClock clock;
  SoundEvents observer;
  RecordingOutput output;
  kit::RecordingURLOpener urls;
  std::unique_ptr<kit::Platform> platform = std::make_unique<kit::Platform>(
      kit::PlatformConfig{PELLIMORE_RESOURCE_DIR, {}, {}, {}}, clock, observer, output, urls);

  void waitUntil(kit::Nanos t) { headless::stepTime(platform->runLoop(), clock, t); }
};

}  // namespace audio_test
