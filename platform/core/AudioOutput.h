// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Where the sound of the current player goes: the window host's audio device, or nowhere (headless,
// where a player's timing comes from the run loop alone).
#include <cstdint>
#include <memory>
#include <vector>

namespace kit {

// Decoded PCM of one file: interleaved float samples, trimmed to the stream's duration so loops join without a gap.
struct Pcm {
  int sampleRate = 44100;
  int channels = 2;
  std::vector<float> samples;
  [[nodiscard]] std::int64_t frames() const { return channels ? static_cast<std::int64_t>(samples.size()) / channels : 0; }
};

class PcmStream;

// One playing sound as the output sees it: the whole PCM, or for a long file (or one not decoded yet) a
// stream decoded ahead by a thread of its own; and how many times it plays in all (0: without end).
struct PlayingSound {
  std::shared_ptr<const Pcm> pcm;
  long plays = 1;
  std::shared_ptr<PcmStream> stream;  // set when there is no pcm; it plays itself `plays` times
};

class AudioOutput {
 public:
  virtual ~AudioOutput() = default;
  // `sound` starts now, from its beginning, in place of whatever played; null stops the output.
  virtual void play(std::shared_ptr<const PlayingSound> sound) = 0;
  virtual void stop(const PlayingSound* sound) = 0;  // stops `sound` if it is the one playing
  // Whether the output needs PCM at all; the headless host's does not, so nothing is decoded there.
  [[nodiscard]] virtual bool wantsPcm() const { return false; }
  // A sound will play soon: get ready (the window's output brings up the audio system), so that it
  // starts without delay. Main thread.
  virtual void prepare() {}
};

class SilentAudioOutput final : public AudioOutput {
 public:
  void play(std::shared_ptr<const PlayingSound> sound) override { (void)sound; }
  void stop(const PlayingSound* sound) override { (void)sound; }
};

}  // namespace kit
