// SPDX-License-Identifier: GPL-3.0-or-later
#include "host/window/SdlScreen.h"

#include "host/window/WindowManager.h"
#include "host/window/WindowPlacement.h"

#include "host/window/FrameDamage.h"
#include "host/window/X11Frame.h"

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

// Rows of 32-bit pixels from `src` (x, y) to `dst` (tx, ty), `w` x `h`, both in the window's layout.
void copyRows(const unsigned char* src, int srcStride, int x, int y, unsigned char* dst, int dstStride, int tx, int ty,
              int w, int h) {
  const std::size_t bytes = static_cast<std::size_t>(w) * 4;
  for (int row = 0; row < h; ++row)
    std::memcpy(dst + static_cast<std::ptrdiff_t>(ty + row) * dstStride + static_cast<std::ptrdiff_t>(tx) * 4,
                src + static_cast<std::ptrdiff_t>(y + row) * srcStride + static_cast<std::ptrdiff_t>(x) * 4, bytes);
}

// The parts of `area` outside `shown` (which lies within it).
std::vector<SDL_Rect> around(const SDL_Rect& area, const SDL_Rect& shown) {
  std::vector<SDL_Rect> out;
  auto add = [&out](SDL_Rect r) {
    if (r.w > 0 && r.h > 0) out.push_back(r);
  };
  if (shown.w <= 0 || shown.h <= 0) {
    add(area);
    return out;
  }
  add({area.x, area.y, area.w, shown.y - area.y});                                  // above
  add({area.x, shown.y + shown.h, area.w, area.y + area.h - shown.y - shown.h});    // below
  add({area.x, shown.y, shown.x - area.x, shown.h});                                // left
  add({shown.x + shown.w, shown.y, area.x + area.w - shown.x - shown.w, shown.h});  // right
  return out;
}

}  // namespace

Placement SdlScreen::plan(const ScreenOptions& options) {
  return placeWindow(displayInfo(), options.scale, options.fullscreen, kEstimatedDecorations, options.screen);
}

kit::Result<std::unique_ptr<SdlScreen>> SdlScreen::open(const ScreenOptions& options, std::optional<Placement> planned) {
  std::unique_ptr<SdlScreen> screen(new SdlScreen());
  const Placement place = planned ? *planned : plan(options);
  screen->m_zoom = place.zoom;
  screen->m_screenPoints = place.screen();
  const WindowSize size{place.width, place.height};
  // Made as a window, and made to fill the display before it shows: by the window manager where there
  // is one, else by the window itself (asking nobody for fullscreen would leave SDL believing the window
  // as large as the display while it kept its size).
  const Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  screen->m_window = SDL_CreateWindow("Pellimore", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size.width,
                                      size.height, flags | SDL_WINDOW_HIDDEN);
  if (!screen->m_window) return kit::fail(SDL_GetError());
  if (place.fullscreen) screen->toggleFullscreen();
  // Free to resize, but not below a screen the layout still fits.
  constexpr float kLeastWidth = 240, kLeastHeight = 360;
  SDL_SetWindowMinimumSize(screen->m_window, std::min(size.width, int(std::lround(kLeastWidth * place.zoom))),
                           std::min(size.height, int(std::lround(kLeastHeight * place.zoom))));
  setIcon(screen->m_window, options.icon);

  // Every frame is drawn by Cairo in memory; on X11 all that is left is one copy into the window's own
  // pixels, which SDL hands to the X server through shared memory without loading a GL driver (and the
  // dummy driver has such pixels too). Elsewhere (Wayland) the accelerated renderer is the window's own
  // way to show pixels. SDL_RENDER_DRIVER overrides both.
  const char* driver = SDL_GetCurrentVideoDriver();
  const bool x11 = driver && std::strcmp(driver, "x11") == 0;
  const bool dummy = driver && std::strcmp(driver, "dummy") == 0;
  if ((x11 || dummy) && !std::getenv("SDL_RENDER_DRIVER")) {
    // Else SDL backs the window's own pixels with a GL texture, which loads the GL driver after all.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_GetWindowSurface(screen->m_window)) {
      screen->m_direct = true;
      screen->m_rendererName = "window surface";
    }
  }
  if (!screen->m_direct) {
    screen->m_renderer = SDL_CreateRenderer(screen->m_window, -1, 0);
    if (!screen->m_renderer) screen->m_renderer = SDL_CreateRenderer(screen->m_window, -1, SDL_RENDERER_SOFTWARE);
    if (!screen->m_renderer) return kit::fail(SDL_GetError());
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(screen->m_renderer, &info) == 0 && info.name) screen->m_rendererName = info.name;
  }
  SDL_ShowWindow(screen->m_window);
  if (!place.fullscreen && options.scale == 0) {
    // The title bar was guessed; once the window manager has framed the window it can be measured, and
    // the window takes the size that fits with the decorations it really has.
    const Placement measured = placeWindow(displayInfo(), 0, false, decorationHeight(screen->m_window), options.screen);
    screen->m_zoom = measured.zoom;
    if (measured.width != size.width || measured.height != size.height) {
      SDL_SetWindowSize(screen->m_window, measured.width, measured.height);
      SDL_SetWindowPosition(screen->m_window, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
    }
  }
  return screen;
}

SdlScreen::~SdlScreen() {
  m_x11.reset();
  if (m_texture) SDL_DestroyTexture(m_texture);
  if (m_renderer) SDL_DestroyRenderer(m_renderer);
  if (m_window) SDL_DestroyWindow(m_window);
}

void SdlScreen::dropTextures() {
  if (m_texture) SDL_DestroyTexture(m_texture);
  m_texture = nullptr;
  m_scaled.reset();
  m_drawn = false;
  m_onScreen = false;
  m_textureWidth = m_textureHeight = 0;
}

void SdlScreen::outputSize(int& w, int& h) const {
  w = h = 0;
  if (m_direct) SDL_GetWindowSizeInPixels(m_window, &w, &h);
  else if (SDL_GetRendererOutputSize(m_renderer, &w, &h) != 0) SDL_GetWindowSize(m_window, &w, &h);
}

Letterbox SdlScreen::box() const {
  int w = 0, h = 0;
  outputSize(w, h);
  return fitScreen(w, h, m_screenPoints);
}

kit::Size SdlScreen::windowScreen() const {
  int w = 0, h = 0;
  SDL_GetWindowSize(m_window, &w, &h);
  if (w <= 0 || h <= 0) return m_screenPoints;  // minimised: the screen stays as it was
  return {float(w) / m_zoom, float(h) / m_zoom};
}

float SdlScreen::outputPerWindow() const {
  int ow = 0, oh = 0, ww = 0, wh = 0;
  SDL_GetWindowSize(m_window, &ww, &wh);
  outputSize(ow, oh);
  if (ww <= 0 || ow <= 0) return 1;
  return float(ow) / float(ww);
}

float SdlScreen::drawingScale() const {
  const Letterbox fit = box();
  return fit.empty() ? 0.0f : std::min(fit.scale, kMaxRenderScale);
}

kit::Result<void> SdlScreen::present(const render::Scene& scene, kit::Point shift) {
  return present(scene, shift, kit::Damage::wholeScreen());
}

kit::Result<void> SdlScreen::present(const render::Scene& scene, kit::Point shift, const kit::Damage& damage) {
  return presentDrawing(
      [&scene](cairo_t* cr, float scale, const kit::Damage& drawn) { render::draw(cr, scene, scale, drawn); }, shift, damage);
}

kit::Result<void> SdlScreen::present(const Painting& paint, kit::Point shift) {
  return present(paint, shift, kit::Damage::wholeScreen());
}

kit::Result<void> SdlScreen::present(const Painting& paint, kit::Point shift, const kit::Damage& damage) {
  // Any picture is clipped to what is drawn here; the renderer clips itself.
  return presentDrawing(
      [&paint](cairo_t* cr, float scale, const kit::Damage& drawn) {
        if (!drawn.isWholeScreen()) {
          cairo_save(cr);
          cairo_scale(cr, scale, scale);
          for (const kit::Rect& r : drawn.rects()) cairo_rectangle(cr, r.minX(), r.minY(), r.size.width, r.size.height);
          cairo_restore(cr);
          cairo_clip(cr);
        }
        paint(cr, scale);
      },
      shift, damage);
}

kit::Result<void> SdlScreen::presentDrawn(render::Surface frame, const Painting& paint, kit::Point shift) {
  const Letterbox fit = box();
  if (fit.empty()) return {};  // minimised: nothing to show
  const auto [tw, th] = render::pixelSize(m_screenPoints, std::min(fit.scale, kMaxRenderScale));
  if (auto frames = makeFrames(tw, th); !frames) return frames;
  cairo_surface_t* drawn = frame.get();
  const bool fits = drawn && cairo_surface_status(drawn) == CAIRO_STATUS_SUCCESS &&
                    cairo_image_surface_get_format(drawn) == CAIRO_FORMAT_RGB24 &&
                    cairo_image_surface_get_width(drawn) == tw && cairo_image_surface_get_height(drawn) == th &&
                    cairo_image_surface_get_stride(drawn) == cairo_image_surface_get_stride(m_back.get());
  if (!fits) return present(paint, shift);
  // Its pixels are the whole frame already: nothing is drawn over them.
  m_back.reset(frame.release());
  m_wholeFrame = true;
  return presentDrawing([](cairo_t*, float, const kit::Damage&) {}, shift, kit::Damage::wholeScreen());
}

kit::Result<void> SdlScreen::makeFrames(int tw, int th) {
  if (m_back && (m_direct || m_texture) && tw == m_textureWidth && th == m_textureHeight) return {};
  dropTextures();
  if (!m_direct) {
    // The screen is opaque (every frame starts from black), so the texture and the frames are 32-bit RGB
    // without alpha in the window's own layout: the copy to the window is a plain copy of rows.
    m_texture = SDL_CreateTexture(m_renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, tw, th);
    if (!m_texture) return kit::fail(SDL_GetError());
    SDL_SetTextureBlendMode(m_texture, SDL_BLENDMODE_NONE);
    SDL_SetTextureScaleMode(m_texture, SDL_ScaleModeLinear);
  } else {
    m_x11 = X11Frame::create(m_window, tw, th);
  }
  m_textureWidth = tw;
  m_textureHeight = th;
  m_back.reset(cairo_image_surface_create(CAIRO_FORMAT_RGB24, tw, th));
  if (!m_x11) m_front.reset(cairo_image_surface_create(CAIRO_FORMAT_RGB24, tw, th));
  if (cairo_surface_status(m_back.get()) != CAIRO_STATUS_SUCCESS ||
      (!m_x11 && cairo_surface_status(m_front.get()) != CAIRO_STATUS_SUCCESS)) {
    dropTextures();
    return kit::fail("no memory for a frame");
  }
  return {};
}

unsigned char* SdlScreen::frontPixels() const {
  return m_x11 ? m_x11->pixels() : cairo_image_surface_get_data(m_front.get());
}

int SdlScreen::frontStride() const { return m_x11 ? m_x11->stride() : cairo_image_surface_get_stride(m_front.get()); }

kit::Result<void> SdlScreen::presentDrawing(const Drawing& draw, kit::Point shift, const kit::Damage& damage) {
  const Letterbox fit = box();
  if (fit.empty()) return {};  // minimised: nothing to show
  const float scale = std::min(fit.scale, kMaxRenderScale);
  const auto [tw, th] = render::pixelSize(m_screenPoints, scale);
  if (auto frames = makeFrames(tw, th); !frames) return frames;

  // The back frame holds the last frame: a frame drawn only where something changed draws over it, clipped
  // to whole pixels so that what is drawn matches a whole frame's pixels exactly.
  const bool whole = damage.isWholeScreen() || !m_drawn || m_wholeFrame;
  std::vector<PixelRect> drawn;
  std::vector<kit::Rect> drawnPoints;
  if (whole) {
    drawn.push_back({0, 0, tw, th});
  } else {
    for (const kit::Rect& r : damage.rects()) {
      const PixelRect px = pixelsCovering(r, scale, tw, th);
      if (px.empty()) continue;
      drawn.push_back(px);
      drawnPoints.push_back(kit::makeRect(float(double(px.x) / scale), float(double(px.y) / scale),
                                          float(double(px.width) / scale), float(double(px.height) / scale)));
    }
  }
  m_wholeFrame = false;

  if (!drawn.empty()) {
    // Cairo's RGB24 in native byte order is SDL's RGB888.
    cairo_t* cr = cairo_create(m_back.get());
    draw(cr, scale, whole ? kit::Damage::wholeScreen() : kit::Damage::ofRects(drawnPoints));
    cairo_destroy(cr);
    cairo_surface_flush(m_back.get());
    ++m_framesDrawn;
  }

  // What differs from the frame last handed on goes to it (and to the texture).
  const unsigned char* back = cairo_image_surface_get_data(m_back.get());
  const int stride = cairo_image_surface_get_stride(m_back.get());
  unsigned char* front = frontPixels();
  const int frontStride = this->frontStride();
  std::vector<PixelRect> changed;
  for (const PixelRect& r : drawn) {
    const auto at = [r](auto* pixels, int rowBytes) {
      return pixels + static_cast<std::ptrdiff_t>(r.y) * rowBytes + static_cast<std::ptrdiff_t>(r.x) * 4;
    };
    PixelRect c{0, 0, r.width, r.height};
    if (m_drawn) c = changedRect(at(front, frontStride), frontStride, at(back, stride), stride, r.width, r.height);
    if (c.empty()) continue;
    c.x += r.x;
    c.y += r.y;
    changed.push_back(c);
  }
  SDL_Rect bounds{};
  if (m_x11 && !changed.empty()) m_x11->readByServer();  // it is about to be written
  for (const PixelRect& c : changed) {
    const SDL_Rect r{c.x, c.y, c.width, c.height};
    const unsigned char* from = back + static_cast<std::ptrdiff_t>(c.y) * stride + static_cast<std::ptrdiff_t>(c.x) * 4;
    if (m_texture && SDL_UpdateTexture(m_texture, &r, from, stride) != 0) return kit::fail(SDL_GetError());
    copyRows(back, stride, c.x, c.y, front, frontStride, c.x, c.y, c.width, c.height);
    if (bounds.w == 0) bounds = r;
    else SDL_UnionRect(&bounds, &r, &bounds);
  }
  m_lastDamage = bounds;
  if (!changed.empty()) {
    m_drawn = true;
    m_scaledCurrent = false;
  }
  const int dx = static_cast<int>(std::lround(shift.x * fit.scale)), dy = static_cast<int>(std::lround(shift.y * fit.scale));
  if (changed.empty() && m_onScreen && dx == m_shownDx && dy == m_shownDy) return {};  // the screen shows it already
  if (!m_drawn) return {};  // nothing was drawn yet to show
  return show(fit, dx, dy, changed.empty() ? nullptr : &changed);
}

kit::Result<bool> SdlScreen::reshow(kit::Point shift) {
  const Letterbox fit = box();
  if (!m_drawn || fit.empty()) return false;
  const float scale = std::min(fit.scale, kMaxRenderScale);
  const auto [tw, th] = render::pixelSize(m_screenPoints, scale);
  if (m_textureWidth != tw || m_textureHeight != th) return false;  // the window changed size since
  const int dx = static_cast<int>(std::lround(shift.x * fit.scale)), dy = static_cast<int>(std::lround(shift.y * fit.scale));
  if (m_onScreen && dx == m_shownDx && dy == m_shownDy) return true;
  if (auto shown = show(fit, dx, dy, nullptr); !shown) return kit::fail(std::move(shown).error());
  return true;
}

kit::Result<void> SdlScreen::show(const Letterbox& fit, int dx, int dy, const std::vector<PixelRect>* changed) {
  const bool stretched = fit.width != m_textureWidth || fit.height != m_textureHeight;
  if (m_direct && m_x11 && !stretched) {
    putOnX11(fit, dx, dy, changed);
  } else if (auto copied = m_direct ? copyToWindow(fit, dx, dy, changed) : copyToScreen(fit, dx, dy); !copied) {
    return copied;
  }
  m_onScreen = true;
  m_shownDx = dx;
  m_shownDy = dy;
  ++m_framesPresented;
  return {};
}

void SdlScreen::putOnX11(const Letterbox& fit, int dx, int dy, const std::vector<PixelRect>* changed) {
  const SDL_Rect screen{fit.x, fit.y, fit.width, fit.height};
  const SDL_Rect dest{fit.x + dx, fit.y + dy, fit.width, fit.height};
  SDL_Rect shown{};
  if (!SDL_IntersectRect(&screen, &dest, &shown)) shown = SDL_Rect{0, 0, 0, 0};
  const bool fresh = !m_onScreen;
  std::vector<SDL_Rect> black;
  std::vector<PixelRect> whole;
  if (fresh || !changed || dx != m_shownDx || dy != m_shownDy) {
    // The whole picture, moved as the shake has it; black where it leaves the screen uncovered, and
    // around the screen when the window's pixels were lost.
    int ow = 0, oh = 0;
    outputSize(ow, oh);
    black = around(fresh ? SDL_Rect{0, 0, ow, oh} : screen, shown);
    whole.push_back({0, 0, m_textureWidth, m_textureHeight});
    changed = &whole;
  }
  // A lost connection is Xlib's to report (it ends the process), not the put's.
  m_x11->put(*changed, dest.x, dest.y, screen, black);
}

kit::Result<void> SdlScreen::copyToWindow(const Letterbox& fit, int dx, int dy, const std::vector<PixelRect>* changed) {
  SDL_Surface* surface = SDL_GetWindowSurface(m_window);
  if (!surface) return kit::fail(SDL_GetError());
  // A new surface (the window was resized) holds nothing yet.
  const bool fresh = surface != m_surface || !m_onScreen;
  m_surface = surface;
  if (fresh || dx != m_shownDx || dy != m_shownDy) changed = nullptr;

  // Above kMaxRenderScale the frame is stretched to the letterbox once per new frame, and copied from there.
  const bool stretched = fit.width != m_textureWidth || fit.height != m_textureHeight;
  if (stretched && (!m_scaledCurrent || !m_scaled)) {
    if (!m_scaled) m_scaled.reset(cairo_image_surface_create(CAIRO_FORMAT_RGB24, fit.width, fit.height));
    if (cairo_surface_status(m_scaled.get()) != CAIRO_STATUS_SUCCESS) {
      m_scaled.reset();
      return kit::fail("no memory for a frame");
    }
    SDL_Surface* from = SDL_CreateRGBSurfaceWithFormatFrom(frontPixels(), m_textureWidth, m_textureHeight, 32,
                                                           frontStride(), SDL_PIXELFORMAT_RGB888);
    SDL_Surface* to = SDL_CreateRGBSurfaceWithFormatFrom(cairo_image_surface_get_data(m_scaled.get()), fit.width, fit.height,
                                                         32, cairo_image_surface_get_stride(m_scaled.get()),
                                                         SDL_PIXELFORMAT_RGB888);
    const bool ok = from && to && SDL_SoftStretchLinear(from, nullptr, to, nullptr) == 0;
    const std::string why = ok ? "" : SDL_GetError();
    SDL_FreeSurface(from);
    SDL_FreeSurface(to);
    if (!ok) return kit::fail(why);
    cairo_surface_mark_dirty(m_scaled.get());
    m_scaledCurrent = true;
    changed = nullptr;
  }
  const unsigned char* pixels = stretched ? cairo_image_surface_get_data(m_scaled.get()) : frontPixels();
  const int stride = stretched ? cairo_image_surface_get_stride(m_scaled.get()) : frontStride();

  const SDL_Rect screen{fit.x, fit.y, fit.width, fit.height};
  const SDL_Rect dest{fit.x + dx, fit.y + dy, fit.width, fit.height};
  SDL_Rect shown{};
  if (!SDL_IntersectRect(&screen, &dest, &shown)) shown = SDL_Rect{0, 0, 0, 0};
  std::vector<SDL_Rect> copies;  // in the window
  if (changed) {
    for (const PixelRect& c : *changed) {
      const SDL_Rect at{dest.x + c.x, dest.y + c.y, c.width, c.height};
      SDL_Rect part{};
      if (SDL_IntersectRect(&at, &shown, &part)) copies.push_back(part);
    }
  } else {
    copies.push_back(shown);
  }
  std::vector<SDL_Rect> black;
  if (!changed) {
    // What the picture leaves uncovered: the strip a shake opens, and the bars around the screen when the
    // window's pixels are new.
    const SDL_Rect all{0, 0, surface->w, surface->h};
    black = around(fresh ? all : screen, shown);
  }
  const bool rgb = surface->format->BytesPerPixel == 4 && surface->format->Rmask == 0xFF0000 &&
                   surface->format->Gmask == 0xFF00 && surface->format->Bmask == 0xFF;
  if (rgb) {
    if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return kit::fail(SDL_GetError());
    auto* out = static_cast<unsigned char*>(surface->pixels);
    for (const SDL_Rect& r : copies)
      copyRows(pixels, stride, r.x - dest.x, r.y - dest.y, out, surface->pitch, r.x, r.y, r.w, r.h);
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
  } else {
    // Another layout: SDL converts.
    SDL_Surface* from = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<unsigned char*>(pixels), fit.width, fit.height, 32,
                                                           stride, SDL_PIXELFORMAT_RGB888);
    bool ok = from != nullptr;
    for (SDL_Rect r : copies) {
      if (!ok) break;
      SDL_Rect src{r.x - dest.x, r.y - dest.y, r.w, r.h};
      ok = SDL_BlitSurface(from, &src, surface, &r) == 0;
    }
    const std::string why = ok ? "" : SDL_GetError();
    SDL_FreeSurface(from);
    if (!ok) return kit::fail(why);
  }
  const Uint32 blackPixel = SDL_MapRGB(surface->format, 0, 0, 0);
  for (const SDL_Rect& r : black) SDL_FillRect(surface, &r, blackPixel);

  int result = 0;
  if (fresh) {
    result = SDL_UpdateWindowSurface(m_window);
  } else {
    if (!changed) copies = {screen};
    if (!copies.empty()) result = SDL_UpdateWindowSurfaceRects(m_window, copies.data(), static_cast<int>(copies.size()));
  }
  if (result != 0) return kit::fail(SDL_GetError());
  return {};
}

kit::Result<void> SdlScreen::copyToScreen(const Letterbox& fit, int dx, int dy) {
  // Whole output pixels, so that the copy stays sharp; what moves off the screen is cut at its edge. The
  // picture and black around it cover the whole output, so nothing needs clearing first (a renderer's
  // back buffer holds nothing after a present).
  int ow = 0, oh = 0;
  outputSize(ow, oh);
  const SDL_Rect screen{fit.x, fit.y, fit.width, fit.height};
  const SDL_Rect dest{fit.x + dx, fit.y + dy, fit.width, fit.height};
  SDL_Rect shown{};
  if (!SDL_IntersectRect(&screen, &dest, &shown)) shown = SDL_Rect{0, 0, 0, 0};
  SDL_RenderSetClipRect(m_renderer, nullptr);
  SDL_SetRenderDrawColor(m_renderer, 0, 0, 0, 255);
  // Cleared all the same: on Wayland, after the compositor resized the window (phoc maximises it), SDL
  // 2.26 drew the copy below at the old window's place until a clear went through.
  SDL_RenderClear(m_renderer);
  for (const SDL_Rect& r : around(SDL_Rect{0, 0, ow, oh}, shown)) SDL_RenderFillRect(m_renderer, &r);
  SDL_RenderSetClipRect(m_renderer, &screen);
  if (SDL_RenderCopy(m_renderer, m_texture, nullptr, &dest) != 0) return kit::fail(SDL_GetError());
  SDL_RenderPresent(m_renderer);
  return {};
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
