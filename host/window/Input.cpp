// SPDX-License-Identifier: GPL-3.0-or-later
#include "host/window/Input.h"

#include "host/window/SdlScreen.h"
#include "render/AlertLayout.h"
#include "render/TextFieldLayout.h"

namespace window {

// Both callbacks set here keep `cache` as a plain pointer, so a cache that is passed in must
// outlive the router's use of them.
Input::Input(kit::Platform& platform, kit::View window, render::RenderCache* cache)
    : m_router(platform, std::move(window), [cache](const kit::AlertView& alert, kit::Point p) {
        return render::sheet::alertButtonAt(render::sheet::alertLayout(alert, cache), p);
      }) {
  m_router.setClipboard(&m_clipboard);
  // The caret locator's capture shares ownership of this cache, which keeps it alive after the
  // constructor returns and lets one cache serve every look-up.
  std::shared_ptr<render::RenderCache> fallback = cache ? nullptr : std::make_shared<render::RenderCache>();
  m_router.setCaretLocator([cache, fallback](const kit::TextFieldNode& field, kit::Point local) {
    return render::caretIndexAt(cache ? *cache : *fallback, field, local);
  });
}

// Mouse and finger exclude each other: whichever presses first holds the touch until its own
// release or focusLost(). Pointer events dropped for that reason still return true; false is for
// other event types and for keys not taken here.
bool Input::handle(const SDL_Event& e, const SdlScreen& screen, double now) {
  switch (e.type) {
    case SDL_MOUSEBUTTONDOWN:
      // SDL can also report a touch as mouse events marked SDL_TOUCH_MOUSEID. The finger cases
      // below already handle it, so the copy is dropped here.
      if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT || m_finger) break;
      m_mouseDown = true;
      m_router.press(screen.toScreen(float(e.button.x), float(e.button.y)), now);
      break;
    case SDL_MOUSEMOTION:
      if (e.motion.which == SDL_TOUCH_MOUSEID || !m_mouseDown) break;
      m_router.move(screen.toScreen(float(e.motion.x), float(e.motion.y)), now);
      break;
    case SDL_MOUSEBUTTONUP:
      // A release without a press taken above, such as one arriving after focusLost(), never
      // reaches the router.
      if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT || !m_mouseDown) break;
      m_mouseDown = false;
      m_router.release(screen.toScreen(float(e.button.x), float(e.button.y)), now);
      break;
    case SDL_FINGERDOWN:
      if (m_finger || m_mouseDown) break;
      m_finger = e.tfinger.fingerId;
      // SDL gives finger positions as fractions of the window, not pixels, hence a conversion of
      // their own.
      m_router.press(screen.touchToScreen(e.tfinger.x, e.tfinger.y), now);
      break;
    case SDL_FINGERMOTION:
      // An empty m_finger equals no id, so this also drops motion when no finger is followed.
      if (m_finger != e.tfinger.fingerId) break;
      m_router.move(screen.touchToScreen(e.tfinger.x, e.tfinger.y), now);
      break;
    case SDL_FINGERUP:
      if (m_finger != e.tfinger.fingerId) break;
      m_finger.reset();
      m_router.release(screen.touchToScreen(e.tfinger.x, e.tfinger.y), now);
      break;
    case SDL_MOUSEWHEEL: {
      if (e.wheel.which == SDL_TOUCH_MOUSEID) break;
      float notches = -e.wheel.preciseY;  // SDL: positive away from the user
      // A flipped wheel reports the opposite sign: a preciseY of 1 gives -1 notches normally and 1
      // when flipped.
      if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) notches = -notches;
      m_router.scroll(screen.toScreen(float(e.wheel.mouseX), float(e.wheel.mouseY)), notches, now);
      break;
    }
    case SDL_TEXTINPUT:
      m_router.typeText(e.text.text);
      break;
    case SDL_TEXTEDITING:  // an input method composing: shown at the caret until it commits with SDL_TEXTINPUT
      m_router.setPreedit(e.edit.text);
      break;
    case SDL_KEYDOWN: {
      const bool shift = (e.key.keysym.mod & KMOD_SHIFT) != 0;
      const bool ctrl = (e.key.keysym.mod & KMOD_CTRL) != 0;
      using Move = kit::TextEdit::Move;
      switch (e.key.keysym.sym) {
        case SDLK_BACKSPACE: m_router.backspace(); break;
        case SDLK_DELETE: m_router.deleteForward(); break;
        case SDLK_LEFT: m_router.moveCaret(Move::Left, shift); break;
        case SDLK_RIGHT: m_router.moveCaret(Move::Right, shift); break;
        case SDLK_HOME: m_router.moveCaret(Move::Home, shift); break;
        case SDLK_END: m_router.moveCaret(Move::End, shift); break;
        // Holding the key down sends repeats; only the first press counts, while the editing keys
        // above do repeat.
        case SDLK_RETURN: case SDLK_KP_ENTER: if (!e.key.repeat) m_router.returnKey(); break;
        case SDLK_ESCAPE: if (!e.key.repeat) m_router.escapeKey(); break;
        // Without Ctrl the letter is left alone here, since typed text arrives as SDL_TEXTINPUT.
        case SDLK_a: if (!ctrl) return false; m_router.selectAll(); break;
        case SDLK_c: if (!ctrl) return false; m_router.copy(); break;
        case SDLK_x: if (!ctrl) return false; m_router.cut(); break;
        case SDLK_v: if (!ctrl) return false; m_router.paste(); break;
        default: return false;
      }
      break;
    }
    default:
      return false;
  }
  return true;
}

void Input::focusLost(double now) {
  // Clearing both holders after the cancel makes a late move or release of the old touch fall
  // through handle(), and lets the next press start afresh.
  m_router.cancel(now);
  m_mouseDown = false;
  m_finger.reset();
}

}  // namespace window
