// SPDX-License-Identifier: GPL-3.0-or-later
// The reference for the app's CPU while ringing: a window showing one frame, and an audio callback that
// loops a three-second tone, waiting on events until it is told to quit (SIGTERM or SIGINT).
#include <cmath>
#include <csignal>
#include <cstring>
#include <vector>

#include "bench/ReferenceWindow.h"

namespace {

struct Loop {
  std::vector<float> samples;  // interleaved stereo
  std::size_t at = 0;
};

void fill(void* userdata, Uint8* stream, int bytes) {
  auto& loop = *static_cast<Loop*>(userdata);
  auto* out = reinterpret_cast<float*>(stream);
  const std::size_t n = static_cast<std::size_t>(bytes) / sizeof(float);
  for (std::size_t i = 0; i < n; ++i) {
    out[i] = loop.samples[loop.at];
    if (++loop.at == loop.samples.size()) loop.at = 0;
  }
}

}  // namespace

int main() {
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_AUDIO) != 0) reference::Window::fail(SDL_GetError());
  {
    reference::Window window;
    window.present();

    constexpr int kRate = 44100;
    Loop loop;
    loop.samples.resize(static_cast<std::size_t>(kRate) * 3 * 2);
    for (std::size_t i = 0; i < loop.samples.size(); i += 2)
      loop.samples[i] = loop.samples[i + 1] = 0.2f * float(std::sin(2 * M_PI * 440.0 * double(i / 2) / kRate));
    SDL_AudioSpec want{}, have{};
    want.freq = kRate;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = 1024;
    want.callback = fill;
    want.userdata = &loop;
    const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device == 0) reference::Window::fail(SDL_GetError());
    SDL_PauseAudioDevice(device, 0);

    // SDL turns SIGTERM and SIGINT into SDL_QUIT.
    SDL_Event e;
    while (SDL_WaitEvent(&e) && e.type != SDL_QUIT) {
      if (e.type == SDL_WINDOWEVENT) window.present();
    }
    SDL_CloseAudioDevice(device);
  }
  SDL_Quit();
  return 0;
}
