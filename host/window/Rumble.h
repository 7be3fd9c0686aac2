// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A vibration felt in the hands where a game controller can rumble. SDL's joystick support is started on
// the first vibration only, with its events switched off: with them on, SDL's event wait would poll.
// Without events nothing stops a rumble by itself, so the shake's end stops it.
#include <SDL.h>

#include <vector>

namespace window {

class Rumble {
 public:
  static constexpr Uint32 kMilliseconds = 400;

  Rumble() = default;
  ~Rumble();
  Rumble(const Rumble&) = delete;
  Rumble& operator=(const Rumble&) = delete;

  // Every controller that can rumble does, for kMilliseconds.
  void pulse();
  // Stops a rumble under way.
  void stop();

 private:
  void openNew();

  bool m_started = false;
  bool m_unavailable = false;
  bool m_rumbling = false;
  std::vector<SDL_Joystick*> m_joysticks;
};

}  // namespace window
