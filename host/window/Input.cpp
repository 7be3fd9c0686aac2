#include "host/window/Input.h"

#include "host/window/SdlScreen.h"
#include "render/SheetLayout.h"

namespace window {

Input::Input(kit::Platform& platform, kit::View window, render::RenderCache* cache)
    : m_router(platform, std::move(window), [cache](const kit::AlertView& alert, kit::Point p) {
        return render::sheet::alertButtonAt(render::sheet::alertLayout(alert, cache), p);
      }) {}

bool Input::handle(const SDL_Event& e, const SdlScreen& screen, double now) {
  switch (e.type) {
    case SDL_MOUSEBUTTONDOWN:
      if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT || m_finger) break;
      m_mouseDown = true;
      m_router.press(screen.toScreen(float(e.button.x), float(e.button.y)), now);
      break;
    case SDL_MOUSEMOTION:
      if (e.motion.which == SDL_TOUCH_MOUSEID || !m_mouseDown) break;
      m_router.move(screen.toScreen(float(e.motion.x), float(e.motion.y)), now);
      break;
    case SDL_MOUSEBUTTONUP:
      if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT || !m_mouseDown) break;
      m_mouseDown = false;
      m_router.release(screen.toScreen(float(e.button.x), float(e.button.y)), now);
      break;
    case SDL_FINGERDOWN:
      if (m_finger || m_mouseDown) break;
      m_finger = e.tfinger.fingerId;
      m_router.press(screen.touchToScreen(e.tfinger.x, e.tfinger.y), now);
      break;
    case SDL_FINGERMOTION:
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
      if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) notches = -notches;
      m_router.scroll(screen.toScreen(float(e.wheel.mouseX), float(e.wheel.mouseY)), notches, now);
      break;
    }
    case SDL_TEXTINPUT:
      m_router.typeText(e.text.text);
      break;
    case SDL_KEYDOWN:
      switch (e.key.keysym.sym) {
        case SDLK_BACKSPACE: m_router.backspace(); break;
        case SDLK_RETURN: case SDLK_KP_ENTER: if (!e.key.repeat) m_router.returnKey(); break;
        case SDLK_ESCAPE: if (!e.key.repeat) m_router.escapeKey(); break;
        case SDLK_v:
          if ((e.key.keysym.mod & KMOD_CTRL) != 0 && SDL_HasClipboardText()) {
            char* text = SDL_GetClipboardText();
            if (text) m_router.typeText(text);
            SDL_free(text);
          }
          break;
        default: return false;
      }
      break;
    default:
      return false;
  }
  return true;
}

void Input::focusLost(double now) {
  m_router.cancel(now);
  m_mouseDown = false;
  m_finger.reset();
}

void Input::decorate(render::Scene& scene) const {
  scene.pressedAlertButton = m_router.pressedAlertButton();
  scene.sheetScroll = m_router.sheetScroll();
}

}  // namespace window
