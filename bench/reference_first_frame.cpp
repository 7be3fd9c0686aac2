// SPDX-License-Identifier: GPL-3.0-or-later
// The reference for the app's start-up: SDL, Cairo and Pango bringing one line of text to the screen, then
// "first frame" on standard output (what the app says under PELLIMORE_EXIT_AFTER_FIRST_FRAME), and out.
#include <cstdio>

#include "bench/ReferenceWindow.h"

int main() {
  if (SDL_Init(SDL_INIT_VIDEO) != 0) reference::Window::fail(SDL_GetError());
  {
    reference::Window window;
    window.present();
    std::printf("first frame\n");
    std::fflush(stdout);
  }
  SDL_Quit();
  return 0;
}
