// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The window and what it shows: each frame is drawn by render::draw into a frame of our own, at the size the
// screen takes in the window (so nothing is scaled up). On X11 without GL (and under SDL's dummy driver)
// what differs from the last frame shown is copied straight into the window's own pixels and only that
// part is handed to the display; elsewhere it goes into a streaming texture, which the renderer copies
// between black bars. A frame that shows nothing new is not put on the screen at all, and a shake moves
// the last frame without drawing it again.
#include <SDL.h>
#include <cairo.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/window/FrameDamage.h"
#include "host/window/Letterbox.h"
#include "host/window/WindowPlacement.h"
#include "host/window/X11Frame.h"
#include "platform/core/Result.h"
#include "platform/toolkit/Damage.h"
#include "render/RenderCache.h"
#include "render/Renderer.h"

namespace window {

struct ScreenOptions {
  int scale = 0;  // 1 or 2; 0 to choose from the display
  bool fullscreen = false;
  std::filesystem::path icon;  // a PNG; the window keeps SDL's own icon when it cannot be read
  std::optional<kit::Size> screen = {};  // the phone screen asked for, points; else as the display and window give
};

class SdlScreen {
 public:
  // Drawing finer than this many pixels a point costs more than it shows: a larger window scales up.
  static constexpr float kMaxRenderScale = 3;

  // The window, shown; the reason when there is no display to show it on.
  // Where the window will open and the phone screen it will show, from the display SDL (initialised) sees.
  static Placement plan(const ScreenOptions& options);
  // The window, shown as `place` has it (else as planned now).
  static kit::Result<std::unique_ptr<SdlScreen>> open(const ScreenOptions& options, std::optional<Placement> place = {});
  ~SdlScreen();
  SdlScreen(const SdlScreen&) = delete;
  SdlScreen& operator=(const SdlScreen&) = delete;

  // Draws `scene` and puts it on the screen moved `shift` points sideways (a shake: the whole picture
  // moves, so the frame is drawn unmoved and the copy is shifted); SDL's reason when the frame was lost. A frame whose pixels and shift are those already on the screen is not
  // presented again.
  kit::Result<void> present(const render::Scene& scene, kit::Point shift);
  // The same, drawing only within `damage` over the last frame (the renderer is given the whole pixels it
  // covers).
  kit::Result<void> present(const render::Scene& scene, kit::Point shift, const kit::Damage& damage);
  // The same for any picture: `paint` fills the screen's points at `scale` pixels a point (the
  // benchmarks' reference frames take this path too).
  using Painting = std::function<void(cairo_t* cr, float scale)>;
  kit::Result<void> present(const Painting& paint, kit::Point shift);
  kit::Result<void> present(const Painting& paint, kit::Point shift, const kit::Damage& damage);
  // Puts `frame` on the screen as the next whole frame: pixels already drawn (RGB24) at the scale and size
  // the window draws at now. It becomes the frame drawn over next, without being copied; a frame of
  // another size or format is drawn in by `paint` instead (then `frame` is dropped).
  kit::Result<void> presentDrawn(render::Surface frame, const Painting& paint, kit::Point shift);
  // Shows the last frame again, moved `shift` points: all a shake needs while nothing else changes.
  // False when there is no such frame to show (then present a new one); the reason when it was lost.
  kit::Result<bool> reshow(kit::Point shift);
  // The renderer lost its textures (a device reset): they are made again on the next frame.
  void dropTextures();
  // The window's pixels were lost (exposed, say): the next frame is put on the screen whole, whatever it
  // shows.
  void invalidate() {
    m_onScreen = false;
    m_wholeFrame = true;
  }

  // The device pixels a point frames are drawn at now (0 while minimised).
  [[nodiscard]] float drawingScale() const;
  // The phone screen the window holds now, points: its size in window units over the units a point.
  [[nodiscard]] kit::Size windowScreen() const;
  // The phone screen the frames show (the app's, once it has taken the window's).
  void setScreen(kit::Size points) { m_screenPoints = points; }
  [[nodiscard]] kit::Size screen() const { return m_screenPoints; }

  // Frames drawn (by present) and frames put on the screen (by present or reshow) so far.
  [[nodiscard]] long framesDrawn() const { return m_framesDrawn; }
  [[nodiscard]] long framesPresented() const { return m_framesPresented; }
  // The last frame drawn, in memory of our own (its pixels as they went to the window).
  [[nodiscard]] cairo_surface_t* frame() const { return m_back.get(); }
  // The part of the last drawn frame that differed from the one before, in texture pixels (empty: none).
  [[nodiscard]] SDL_Rect lastDamage() const { return m_lastDamage; }

  // The phone-screen point under a window coordinate, and under a touch (0..1 across the window).
  [[nodiscard]] kit::Point toScreen(float windowX, float windowY) const;
  [[nodiscard]] kit::Point touchToScreen(float x, float y) const;
  // A rectangle of the phone screen in window coordinates.
  [[nodiscard]] SDL_Rect toWindow(kit::Rect screen) const;

  void toggleFullscreen();
  [[nodiscard]] Uint32 windowID() const { return SDL_GetWindowID(m_window); }
  [[nodiscard]] SDL_Window* window() const { return m_window; }
  [[nodiscard]] const char* rendererName() const { return m_rendererName.c_str(); }
  // Frames go into the window's own pixels, not through a renderer.
  [[nodiscard]] bool direct() const { return m_direct; }

 private:
  SdlScreen() = default;
  [[nodiscard]] Letterbox box() const;         // in output pixels
  [[nodiscard]] float outputPerWindow() const;  // output pixels per window unit
  void outputSize(int& w, int& h) const;
  kit::Result<void> makeFrames(int tw, int th);
  // Draws by `draw` into the back frame within `damage` (on whole pixels: `drawn`, the same in points) and
  // hands on what differs.
  using Drawing = std::function<void(cairo_t* cr, float scale, const kit::Damage& drawn)>;
  kit::Result<void> presentDrawing(const Drawing& draw, kit::Point shift, const kit::Damage& damage);
  // Shows the frame moved (dx, dy) output pixels. With `changed` (frame pixels) and the frame already on
  // the screen at that offset, only those parts are copied and handed on.
  kit::Result<void> show(const Letterbox& fit, int dx, int dy, const std::vector<PixelRect>* changed);
  kit::Result<void> copyToScreen(const Letterbox& fit, int dx, int dy);
  void putOnX11(const Letterbox& fit, int dx, int dy, const std::vector<PixelRect>* changed);
  // The last frame handed on: in shared memory with the X server, or a frame of our own.
  [[nodiscard]] unsigned char* frontPixels() const;
  [[nodiscard]] int frontStride() const;
  kit::Result<void> copyToWindow(const Letterbox& fit, int dx, int dy, const std::vector<PixelRect>* changed);

  struct SurfaceDeleter {
    void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
  };
  using Frame = std::unique_ptr<cairo_surface_t, SurfaceDeleter>;

  SDL_Window* m_window = nullptr;
  float m_zoom = 1;  // window units a point
  kit::Size m_screenPoints{render::kScreenWidth, render::kScreenHeight};
  bool m_filling = false;  // covering the display by itself (no window manager to make it fullscreen)
  SDL_Rect m_before{};     // where the window was before
  SDL_Renderer* m_renderer = nullptr;
  SDL_Texture* m_texture = nullptr;
  int m_textureWidth = 0, m_textureHeight = 0;
  bool m_drawn = false;     // the texture holds the last frame
  bool m_onScreen = false;  // the window shows the texture at m_shownDx, m_shownDy
  bool m_wholeFrame = false;  // the next frame drawn goes to the texture whole
  int m_shownDx = 0, m_shownDy = 0;
  // The frame being drawn (it holds the last frame, drawn over where something changed), and the last frame
  // handed on (in m_x11 when there is one).
  Frame m_back, m_front;
  std::unique_ptr<X11Frame> m_x11;
  Frame m_scaled;           // direct, drawn at kMaxRenderScale: the frame stretched to the letterbox
  bool m_scaledCurrent = false;  // m_scaled holds the last frame
  bool m_direct = false;    // frames are written into SDL's window surface
  SDL_Surface* m_surface = nullptr;  // the window surface last written (SDL makes a new one on a resize)
  SDL_Rect m_lastDamage{};
  long m_framesDrawn = 0, m_framesPresented = 0;
  std::string m_rendererName;
};

}  // namespace window
