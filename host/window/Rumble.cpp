// SPDX-License-Identifier: GPL-3.0-or-later
#include "host/window/Rumble.h"

#include <algorithm>

namespace window {

Rumble::~Rumble() {
  stop();
  for (SDL_Joystick* j : m_joysticks) SDL_JoystickClose(j);
  if (m_started) SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
}

void Rumble::openNew() {
  // Looks for controllers plugged in since the last time (no hot-plug events: they are switched off).
  SDL_JoystickUpdate();
  // Let go of the ones that are gone.
  m_joysticks.erase(std::remove_if(m_joysticks.begin(), m_joysticks.end(),
                                   [](SDL_Joystick* j) {
                                     if (SDL_JoystickGetAttached(j)) return false;
                                     SDL_JoystickClose(j);
                                     return true;
                                   }),
                    m_joysticks.end());
  for (int i = 0; i < SDL_NumJoysticks(); ++i) {
    const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(i);
    const bool known = std::any_of(m_joysticks.begin(), m_joysticks.end(),
                                   [id](SDL_Joystick* j) { return SDL_JoystickInstanceID(j) == id; });
    if (known) continue;
    if (SDL_Joystick* j = SDL_JoystickOpen(i)) {
      if (SDL_JoystickHasRumble(j)) m_joysticks.push_back(j);
      else SDL_JoystickClose(j);
    }
  }
}

void Rumble::pulse() {
  if (m_unavailable) return;
  if (!m_started) {
    if (SDL_InitSubSystem(SDL_INIT_JOYSTICK) != 0) {
      m_unavailable = true;  // no controllers on this machine: the shake alone shows the vibration
      return;
    }
    m_started = true;
    SDL_JoystickEventState(SDL_IGNORE);
    SDL_FlushEvents(SDL_JOYAXISMOTION, SDL_CONTROLLERSENSORUPDATE);
  }
  openNew();
  for (SDL_Joystick* j : m_joysticks) SDL_JoystickRumble(j, 0xA000, 0xFFFF, kMilliseconds);
  m_rumbling = !m_joysticks.empty();
}

void Rumble::stop() {
  if (!m_rumbling) return;
  m_rumbling = false;
  for (SDL_Joystick* j : m_joysticks) SDL_JoystickRumble(j, 0, 0, 0);
}

}  // namespace window
