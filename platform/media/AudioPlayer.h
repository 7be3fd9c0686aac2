// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The audio player. Created from a file URL, it opens and probes the file (through our decoder module,
// loaded on first use); a file that cannot be opened gives an empty player, and nothing is reported to
// the caller. Loops: -1 without end, n plays the file n + 1 times. `play` returns at once; the sound ends
// by itself after its plays, by `stop` (the player stays, stopped), or when the last handle is released.
#include <memory>
#include <string>

#include "platform/core/URL.h"

namespace kit {

struct PlayerState;

class AudioPlayer {
 public:
  AudioPlayer() = default;
  static AudioPlayer initWithContentsOfURL(const URL& url);
  // The file at `url` will play soon: the decoder is loaded and the file probed and decoded (a long one:
  // its stream started) on a thread of their own, and the output gets ready, so that a player made for
  // it later starts at once. Kept until another file is prepared. Nothing happens where the output wants
  // no sound (headless).
  static void prepareToPlay(const URL& url);

  void setNumberOfLoops(long loops);
  [[nodiscard]] long numberOfLoops() const;
  void play();
  void stop();
  [[nodiscard]] bool isPlaying() const;
  [[nodiscard]] double duration() const;  // seconds
  [[nodiscard]] std::string fileName() const;  // the file's name, without its folder

  explicit operator bool() const { return static_cast<bool>(m_state); }

 private:
  explicit AudioPlayer(std::shared_ptr<PlayerState> s) : m_state(std::move(s)) {}
  std::shared_ptr<PlayerState> m_state;
};

}  // namespace kit
