// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the reference programs share: a 640 x 960 window shown the plain SDL way (SDL's software renderer
// on X11, a streaming ARGB texture that Cairo draws into, one copy to the window), and the
// bare Cairo + Pango frame they draw: a fill and one line of text. Linked against SDL2 and pangocairo only.
#include <SDL.h>
#include <cairo.h>
#include <pango/pangocairo.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace reference {

inline constexpr int kWidth = 640, kHeight = 960;

// A fill and a line of text, as little as a screen of the app shows.
inline void paintFrame(cairo_t* cr, PangoLayout* layout, double shade) {
  cairo_set_source_rgb(cr, 0.1, 0.2 + shade * 0.1, 0.35);
  cairo_paint(cr);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_move_to(cr, 40, 120);
  pango_cairo_update_layout(cr, layout);
  pango_cairo_show_layout(cr, layout);
}

class Window {
 public:
  // Opens and shows the window; exits the program with a message when it cannot.
  Window() {
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver && std::strcmp(driver, "x11") == 0 && !std::getenv("SDL_RENDER_DRIVER")) {
      SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
      SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    }
    m_window = SDL_CreateWindow("reference", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kWidth, kHeight, 0);
    if (m_window) m_renderer = SDL_CreateRenderer(m_window, -1, 0);
    if (m_renderer)
      m_texture = SDL_CreateTexture(m_renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, kWidth, kHeight);
    if (!m_texture) fail(SDL_GetError());
    SDL_SetTextureBlendMode(m_texture, SDL_BLENDMODE_NONE);
    PangoFontMap* fonts = pango_cairo_font_map_get_default();
    m_context = pango_font_map_create_context(fonts);
    m_layout = pango_layout_new(m_context);
    PangoFontDescription* font = pango_font_description_from_string("Helvetica 34px");
    pango_layout_set_font_description(m_layout, font);
    pango_font_description_free(font);
    pango_layout_set_text(m_layout, "Incoming call", -1);
  }
  ~Window() {
    g_object_unref(m_layout);
    g_object_unref(m_context);
    SDL_DestroyTexture(m_texture);
    SDL_DestroyRenderer(m_renderer);
    SDL_DestroyWindow(m_window);
  }
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // Draws a frame into the texture and puts it on the screen.
  void present(double shade = 0) {
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(m_texture, nullptr, &pixels, &pitch) != 0) fail(SDL_GetError());
    cairo_surface_t* surface = cairo_image_surface_create_for_data(static_cast<unsigned char*>(pixels),
                                                                   CAIRO_FORMAT_ARGB32, kWidth, kHeight, pitch);
    cairo_t* cr = cairo_create(surface);
    paintFrame(cr, m_layout, shade);
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    cairo_surface_destroy(surface);
    SDL_UnlockTexture(m_texture);
    SDL_RenderCopy(m_renderer, m_texture, nullptr, nullptr);
    SDL_RenderPresent(m_renderer);
  }

  static void fail(const char* why) {
    std::fprintf(stderr, "reference: %s\n", why);
    std::exit(1);
  }

 private:
  SDL_Window* m_window = nullptr;
  SDL_Renderer* m_renderer = nullptr;
  SDL_Texture* m_texture = nullptr;
  PangoContext* m_context = nullptr;
  PangoLayout* m_layout = nullptr;
};

}  // namespace reference
