// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The last frame as an image the X server reads from shared memory. A new frame's changed parts are
// written into it and only they are handed on; a shake asks the server to put the same image a few
// pixels aside, so the app copies no pixels at all for it. Only on X11 with the MIT-SHM extension and a
// 32-bit RGB visual (the layout Cairo draws in); elsewhere the screen copies the frame itself.
#include <SDL.h>

#include <memory>
#include <vector>

#include "host/window/FrameDamage.h"

namespace window {

class X11Frame {
 public:
  // A `width` x `height` frame for `window`; null when the window is not on X11, the server shares no
  // memory with this client (a remote display) or its pixels are laid out otherwise.
  static std::unique_ptr<X11Frame> create(SDL_Window* window, int width, int height);
  ~X11Frame();
  X11Frame(const X11Frame&) = delete;
  X11Frame& operator=(const X11Frame&) = delete;

  [[nodiscard]] unsigned char* pixels() const;
  [[nodiscard]] int stride() const;

  // Puts `parts` of the frame (frame pixels) on the window with the frame's top left at window pixel
  // (x, y), cut to `clip`, and fills `black` (window pixels) with black. The server reads the image after
  // this returns: call readByServer() before writing into it again.
  void put(const std::vector<PixelRect>& parts, int x, int y, const SDL_Rect& clip, const std::vector<SDL_Rect>& black);
  // Waits until the server has read what was put (a shake's frames go by without waiting for an answer).
  void readByServer();

 private:
  struct Parts;
  explicit X11Frame(std::unique_ptr<Parts> parts);
  std::unique_ptr<Parts> m;
  bool m_pending = false;  // puts sent that the server may not have read yet
};

}  // namespace window
