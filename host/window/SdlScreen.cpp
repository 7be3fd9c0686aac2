#include "host/window/SdlScreen.h"

#include "host/window/WindowManager.h"
#include "host/window/WindowPlacement.h"

#include "host/window/FrameDamage.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace window {

namespace {

// The app's icon for the window, read with Cairo (premultiplied) and handed to SDL straight.
void setIcon(SDL_Window* window, const std::filesystem::path& file) {
  if (file.empty()) return;
  cairo_surface_t* png = cairo_image_surface_create_from_png(file.c_str());
  if (cairo_surface_status(png) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(png);
    return;  // SDL's own icon then; the app works all the same
  }
  const int w = cairo_image_surface_get_width(png), h = cairo_image_surface_get_height(png);
  const int stride = cairo_image_surface_get_stride(png);
  const unsigned char* data = cairo_image_surface_get_data(png);
  std::vector<Uint32> straight(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
  for (int y = 0; y < h; ++y) {
    const auto* row = reinterpret_cast<const Uint32*>(data + static_cast<std::ptrdiff_t>(y) * stride);
    for (int x = 0; x < w; ++x) {
      const Uint32 p = row[x];
      const Uint32 a = p >> 24;
      auto un = [a](Uint32 c) { return a ? std::min<Uint32>(255, (c * 255 + a / 2) / a) : 0; };
      straight[static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)] =
          (a << 24) | (un((p >> 16) & 0xFF) << 16) | (un((p >> 8) & 0xFF) << 8) | un(p & 0xFF);
    }
  }
  if (SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(straight.data(), w, h, 32, w * 4, SDL_PIXELFORMAT_ARGB8888)) {
    SDL_SetWindowIcon(window, icon);
    SDL_FreeSurface(icon);
  }
  cairo_surface_destroy(png);
}

DisplayInfo displayInfo() {
  DisplayInfo d;
  SDL_Rect usable;
  if (SDL_GetDisplayUsableBounds(0, &usable) == 0) {
    d.usableWidth = usable.w;
    d.usableHeight = usable.h;
  }
  float hdpi = 0;
  if (SDL_GetDisplayDPI(0, nullptr, &hdpi, nullptr) == 0 && hdpi > 0)
    d.ownScale = std::round(hdpi / 96.0f * 4) / 4;  // in quarters, as desktops scale
  d.touch = SDL_GetNumTouchDevices() > 0;
  return d;
}

// The decorations the window manager put around the window; 0 without one.
int decorationHeight(SDL_Window* window) {
  int top = 0, left = 0, bottom = 0, right = 0;
  if (SDL_GetWindowBordersSize(window, &top, &left, &bottom, &right) != 0) return 0;
  return top + bottom;
}

}  // namespace

std::unique_ptr<SdlScreen> SdlScreen::open(const ScreenOptions& options, std::string& error) {
  std::unique_ptr<SdlScreen> screen(new SdlScreen());
  const DisplayInfo display = displayInfo();
  const Placement place = placeWindow(display, options.scale, options.fullscreen, kEstimatedDecorations);
  const WindowSize size{place.width, place.height};
  Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (place.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  screen->m_window = SDL_CreateWindow("Pellimore", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size.width,
                                      size.height, flags | SDL_WINDOW_HIDDEN);
  if (!screen->m_window) {
    error = SDL_GetError();
    return nullptr;
  }
  SDL_SetWindowMinimumSize(screen->m_window, size.width / 4, size.height / 4);
  setIcon(screen->m_window, options.icon);

  // Every frame is drawn by Cairo in memory; on X11 all that is left is one copy into the window, which
  // SDL's software renderer does through shared memory without loading a GL driver. Elsewhere (Wayland)
  // the accelerated renderer is the window's own way to show pixels. SDL_RENDER_DRIVER overrides both.
  const char* driver = SDL_GetCurrentVideoDriver();
  const bool x11 = driver && std::strcmp(driver, "x11") == 0;
  if (x11 && !std::getenv("SDL_RENDER_DRIVER")) {
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    // Else SDL backs the window's own pixels with a GL texture, which loads the GL driver after all.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  }
  screen->m_renderer = SDL_CreateRenderer(screen->m_window, -1, 0);
  if (!screen->m_renderer) screen->m_renderer = SDL_CreateRenderer(screen->m_window, -1, SDL_RENDERER_SOFTWARE);
  if (!screen->m_renderer) {
    error = SDL_GetError();
    return nullptr;
  }
  SDL_RendererInfo info;
  if (SDL_GetRendererInfo(screen->m_renderer, &info) == 0 && info.name) screen->m_rendererName = info.name;
  SDL_ShowWindow(screen->m_window);
  if (!place.fullscreen && options.scale == 0) {
    // The title bar was guessed; once the window manager has framed the window it can be measured, and
    // the window takes the size that fits with the decorations it really has.
    const Placement measured = placeWindow(display, 0, false, decorationHeight(screen->m_window));
    if (measured.width != size.width || measured.height != size.height) {
      SDL_SetWindowSize(screen->m_window, measured.width, measured.height);
      SDL_SetWindowPosition(screen->m_window, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
    }
  }
  return screen;
}

SdlScreen::~SdlScreen() {
  if (m_texture) SDL_DestroyTexture(m_texture);
  if (m_renderer) SDL_DestroyRenderer(m_renderer);
  if (m_window) SDL_DestroyWindow(m_window);
}

void SdlScreen::dropTextures() {
  if (m_texture) SDL_DestroyTexture(m_texture);
  m_texture = nullptr;
  m_drawn = false;
  m_onScreen = false;
  m_textureWidth = m_textureHeight = 0;
}

Letterbox SdlScreen::box() const {
  int w = 0, h = 0;
  if (SDL_GetRendererOutputSize(m_renderer, &w, &h) != 0) SDL_GetWindowSize(m_window, &w, &h);
  return fitScreen(w, h);
}

float SdlScreen::outputPerWindow() const {
  int ow = 0, oh = 0, ww = 0, wh = 0;
  SDL_GetWindowSize(m_window, &ww, &wh);
  if (SDL_GetRendererOutputSize(m_renderer, &ow, &oh) != 0 || ww <= 0) return 1;
  return float(ow) / float(ww);
}

float SdlScreen::drawingScale() const {
  const Letterbox fit = box();
  return fit.empty() ? 0.0f : std::min(fit.scale, kMaxRenderScale);
}

bool SdlScreen::present(const render::Scene& scene, kit::Point shift, std::string& error) {
  return present([&scene](cairo_t* cr, float scale) { render::draw(cr, scene, scale); }, shift, error);
}

bool SdlScreen::present(const Painting& paint, kit::Point shift, std::string& error) {
  const Letterbox fit = box();
  if (fit.empty()) return true;  // minimised: nothing to show
  const float scale = std::min(fit.scale, kMaxRenderScale);
  const int tw = std::max(1, static_cast<int>(std::lround(render::kScreenWidth * scale)));
  const int th = std::max(1, static_cast<int>(std::lround(render::kScreenHeight * scale)));
  if (!m_texture || tw != m_textureWidth || th != m_textureHeight) {
    dropTextures();
    // The screen is opaque (every frame starts from black), so the texture and the frames are 32-bit RGB
    // without alpha in the window's own layout: the copy to the window is a plain copy of rows.
    m_texture = SDL_CreateTexture(m_renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, tw, th);
    if (!m_texture) {
      error = SDL_GetError();
      return false;
    }
    SDL_SetTextureBlendMode(m_texture, SDL_BLENDMODE_NONE);
    SDL_SetTextureScaleMode(m_texture, SDL_ScaleModeLinear);
    m_textureWidth = tw;
    m_textureHeight = th;
    m_front.reset(cairo_image_surface_create(CAIRO_FORMAT_RGB24, tw, th));
    m_back.reset(cairo_image_surface_create(CAIRO_FORMAT_RGB24, tw, th));
    if (cairo_surface_status(m_front.get()) != CAIRO_STATUS_SUCCESS ||
        cairo_surface_status(m_back.get()) != CAIRO_STATUS_SUCCESS) {
      error = "no memory for a frame";
      dropTextures();
      return false;
    }
  }

  // Cairo's RGB24 in native byte order is SDL's RGB888.
  cairo_t* cr = cairo_create(m_back.get());
  paint(cr, scale);
  cairo_destroy(cr);
  cairo_surface_flush(m_back.get());
  ++m_framesDrawn;

  const unsigned char* drawn = cairo_image_surface_get_data(m_back.get());
  const int stride = cairo_image_surface_get_stride(m_back.get());
  const PixelRect damage = m_drawn && !m_wholeFrame
                               ? changedRect(cairo_image_surface_get_data(m_front.get()), drawn, tw, th, stride)
                               : PixelRect{0, 0, tw, th};
  m_wholeFrame = false;
  m_lastDamage = SDL_Rect{damage.x, damage.y, damage.width, damage.height};
  if (!damage.empty()) {
    if (SDL_UpdateTexture(m_texture, &m_lastDamage, drawn + static_cast<std::ptrdiff_t>(damage.y) * stride + damage.x * 4,
                          stride) != 0) {
      error = SDL_GetError();
      return false;
    }
    std::swap(m_front, m_back);
    m_drawn = true;
  }
  const int dx = static_cast<int>(std::lround(shift.x * fit.scale)), dy = static_cast<int>(std::lround(shift.y * fit.scale));
  if (damage.empty() && m_onScreen && dx == m_shownDx && dy == m_shownDy) return true;  // the screen shows it already
  return copyToScreen(fit, dx, dy, error);
}

bool SdlScreen::reshow(kit::Point shift, std::string& error) {
  const Letterbox fit = box();
  if (!m_drawn || fit.empty()) return false;
  const float scale = std::min(fit.scale, kMaxRenderScale);
  if (m_textureWidth != std::max(1, static_cast<int>(std::lround(render::kScreenWidth * scale))) ||
      m_textureHeight != std::max(1, static_cast<int>(std::lround(render::kScreenHeight * scale))))
    return false;  // the window changed size since
  const int dx = static_cast<int>(std::lround(shift.x * fit.scale)), dy = static_cast<int>(std::lround(shift.y * fit.scale));
  if (m_onScreen && dx == m_shownDx && dy == m_shownDy) return true;
  return copyToScreen(fit, dx, dy, error);
}

bool SdlScreen::copyToScreen(const Letterbox& fit, int dx, int dy, std::string& error) {
  // Whole output pixels, so that the copy stays sharp; what moves off the screen is cut at its edge. The
  // picture and black around it cover the whole output, so nothing needs clearing first (a renderer's
  // back buffer holds nothing after a present).
  int ow = 0, oh = 0;
  if (SDL_GetRendererOutputSize(m_renderer, &ow, &oh) != 0) SDL_GetWindowSize(m_window, &ow, &oh);
  const SDL_Rect screen{fit.x, fit.y, fit.width, fit.height};
  const SDL_Rect dest{fit.x + dx, fit.y + dy, fit.width, fit.height};
  SDL_Rect shown{};
  if (!SDL_IntersectRect(&screen, &dest, &shown)) shown = SDL_Rect{0, 0, 0, 0};
  const SDL_Rect black[] = {
      {0, 0, ow, shown.y},                                                  // above
      {0, shown.y + shown.h, ow, oh - shown.y - shown.h},                   // below
      {0, shown.y, shown.x, shown.h},                                       // left
      {shown.x + shown.w, shown.y, ow - shown.x - shown.w, shown.h},        // right
  };
  SDL_RenderSetClipRect(m_renderer, nullptr);
  SDL_SetRenderDrawColor(m_renderer, 0, 0, 0, 255);
  // Cleared all the same: on Wayland, after the compositor resized the window (phoc maximises it), SDL
  // 2.26 drew the copy below at the old window's place until a clear went through.
  SDL_RenderClear(m_renderer);
  for (const SDL_Rect& r : black)
    if (r.w > 0 && r.h > 0) SDL_RenderFillRect(m_renderer, &r);
  SDL_RenderSetClipRect(m_renderer, &screen);
  if (SDL_RenderCopy(m_renderer, m_texture, nullptr, &dest) != 0) {
    error = SDL_GetError();
    return false;
  }
  SDL_RenderPresent(m_renderer);
  m_onScreen = true;
  m_shownDx = dx;
  m_shownDy = dy;
  ++m_framesPresented;
  return true;
}

kit::Point SdlScreen::toScreen(float windowX, float windowY) const {
  const float k = outputPerWindow();
  return box().toScreen(windowX * k, windowY * k);
}

kit::Point SdlScreen::touchToScreen(float x, float y) const {
  int w = 0, h = 0;
  SDL_GetWindowSize(m_window, &w, &h);
  return toScreen(x * float(w), y * float(h));
}

SDL_Rect SdlScreen::toWindow(kit::Rect screen) const {
  const float k = outputPerWindow();
  const kit::Rect r = box().toOutput(screen);
  return SDL_Rect{static_cast<int>(r.minX() / k), static_cast<int>(r.minY() / k), static_cast<int>(r.size.width / k),
                  static_cast<int>(r.size.height / k)};
}

void SdlScreen::toggleFullscreen() {
  if (m_filling) {
    // Back to the window it was before it filled the display.
    SDL_SetWindowSize(m_window, m_before.w, m_before.h);
    SDL_SetWindowPosition(m_window, m_before.x, m_before.y);
    m_filling = false;
    return;
  }
  const bool full = (SDL_GetWindowFlags(m_window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
  if (full || windowManaged(m_window)) {
    SDL_SetWindowFullscreen(m_window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    return;
  }
  // Nobody to ask for fullscreen: the window covers its display itself.
  SDL_Rect bounds;
  if (SDL_GetDisplayBounds(std::max(0, SDL_GetWindowDisplayIndex(m_window)), &bounds) != 0) return;
  SDL_GetWindowPosition(m_window, &m_before.x, &m_before.y);
  SDL_GetWindowSize(m_window, &m_before.w, &m_before.h);
  SDL_SetWindowPosition(m_window, bounds.x, bounds.y);
  SDL_SetWindowSize(m_window, bounds.w, bounds.h);
  m_filling = true;
}

}  // namespace window
