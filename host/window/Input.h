// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A person's hands on the window: the mouse's left button or the first finger on a touch screen, the
// scroll wheel and the keyboard's editing keys, turned into touches and keys for the toolkit's touch
// router, which decides what they do. Main thread only.
#include <SDL.h>

#include <optional>

#include "host/window/SdlClipboard.h"
#include "platform/toolkit/Platform.h"
#include "platform/toolkit/TouchRouter.h"
#include "render/Renderer.h"

namespace window {

class SdlScreen;

class Input {
 public:
  // `window` is the window's view (the root view's superview); `cache` measures alert text as the
  // drawing does (a temporary one when null).
  Input(kit::Platform& platform, kit::View window, render::RenderCache* cache = nullptr);

  // Hands a pointer, wheel, text or editing-key event to the router; false for any other event.
  bool handle(const SDL_Event& e, const SdlScreen& screen, double now);
  // The window lost the focus: the touch is taken away.
  void focusLost(double now);

  [[nodiscard]] kit::TouchRouter& router() { return m_router; }
  [[nodiscard]] const kit::TouchRouter& router() const { return m_router; }

  // What the drawing shows of the hands: the alert button under the finger and the scrolled sheet.


 private:
  SdlClipboard m_clipboard;
  kit::TouchRouter m_router;
  bool m_mouseDown = false;
  std::optional<SDL_FingerID> m_finger;  // the one finger followed; a second one meanwhile is ignored
};

}  // namespace window
