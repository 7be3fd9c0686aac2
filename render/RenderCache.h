// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What drawing keeps between frames: one Pango context, font descriptions, shaped text layouts, images
// scaled to the size they are drawn at, and photo thumbnails. Layouts are laid out without hinted metrics, so
// one layout serves every scale; and all text is shaped at one font size and scaled to the size asked for,
// because fontconfig matches fonts once for each size (a few milliseconds each, on the first frame that
// shows it), while the drawn glyphs are the same either way.
#include <cairo.h>
#include <pango/pangocairo.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/media/Image.h"
#include "platform/toolkit/View.h"

namespace render {

class ThumbnailLoader;
class TreePicture;

struct SurfaceDeleter {
  void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
using Surface = std::unique_ptr<cairo_surface_t, SurfaceDeleter>;

// `paint` drawn on `surface`, which is flushed after it so that its pixels can be read.
void paintOn(cairo_surface_t* surface, const std::function<void(cairo_t*)>& paint);
// A new image surface painted by `paint`; empty when cairo cannot make one (out of memory).
Surface paintedSurface(cairo_format_t format, int width, int height, const std::function<void(cairo_t*)>& paint);

struct TextStyle {
  std::string family = "Helvetica";
  float size = 17;  // pixels at scale 1, as the platform's point sizes
  bool bold = false;
  // A byte range drawn bold within plain text (a surname after the first name); start -1 for none, end -1 to the end.
  int boldStart = -1;
  int boldEnd = -1;
  kit::TextAlignment alignment = kit::TextAlignment::Left;
  int lines = 1;       // at most this many lines, the last one ellipsised; 0: as many as fit `height`
  float width = -1;    // wrap and ellipsis width in points; negative for none
  float height = -1;   // with lines == 0, the height the text must fit; negative for no limit
};

// What tells one shaped text from another: the style's values and the text.
std::string layoutKey(const std::string& text, const TextStyle& style);

// An image's pixels scaled for one place on the screen: stretched over `placedWidth` x `placedHeight` device
// pixels, of which the part `width` x `height` shows, its corner at (-placedX, -placedY) of the stretched whole.
struct ScaledImageKey {
  const kit::PixelData* pixels = nullptr;
  long leftCap = 0, topCap = 0;
  int placedX = 0, placedY = 0, placedWidth = 0, placedHeight = 0;
  int width = 0, height = 0;
  auto operator<=>(const ScaledImageKey&) const = default;
};

// Text laid out by the cache: the layout is shaped at kShapingSize and drawn scaled by `scale`.
struct ShapedText {
  PangoLayout* layout = nullptr;  // owned by the cache
  double scale = 1;               // points per layout unit

  // The logical extents, in points.
  [[nodiscard]] kit::Size size() const;
  // Draws the text with its top left corner at (x, y) in the current colour.
  void show(cairo_t* cr, double x, double y) const;
};

class RenderCache {
 public:
  // The font size every text is shaped at, in pixels at scale 1.
  static constexpr float kShapingSize = 32;

  // A Pango context set up as drawing needs it (unhinted metrics, greyscale anti-aliasing), over `fonts`
  // or the thread's default font map.
  static PangoContext* newContext(PangoFontMap* fonts = nullptr);

  // With `fonts`, the cache draws with that font map (one already warmed by FontWarmup); it takes a
  // reference of its own.
  explicit RenderCache(PangoFontMap* fonts = nullptr);
  ~RenderCache();
  RenderCache(const RenderCache&) = delete;
  RenderCache& operator=(const RenderCache&) = delete;

  // Called once a frame of `width` x `height` pixels: drops what has grown too large, and what was made
  // for a screen of another size (the window resized: the scaled copies of the old layout would pile up,
  // one set a size, until the budget). Pointers handed out stay valid until the next call.
  void beginFrame(int width = 0, int height = 0);

  // `text` laid out in `style`.
  ShapedText shaped(const std::string& text, const TextStyle& style);

  // With recording on (tests), the texts drawn as they were shown (translated), and those among them
  // that did not fit their boxes.
  void recordTexts(bool on) { m_recording = on; }
  void noteDrawn(const std::string& text) {
    if (m_recording) m_drawn.insert(text);
  }
  void noteClipped(const std::string& text) {
    if (m_recording) m_clipped.insert(text);
  }
  [[nodiscard]] const std::set<std::string>& drawnTexts() const { return m_drawn; }
  [[nodiscard]] const std::set<std::string>& clippedTexts() const { return m_clipped; }

  // A picture that depends only on its key and size (a full-screen shade, say), painted by `paint` into a
  // new `width` x `height`-pixel surface the first time it is asked for at that size. One is kept a key:
  // the window resized, the picture of the old size is dropped for the new one rather than kept beside it.
  // An A8 layer (`format`) is a mask: coverage alone, a quarter of the memory. Null when cairo cannot make
  // the surface (out of memory).
  cairo_surface_t* layer(const std::string& key, int width, int height, const std::function<void(cairo_t*)>& paint,
                         cairo_format_t format = CAIRO_FORMAT_ARGB32);
  // How many such pictures are kept, and their pixels' bytes (for tests).
  [[nodiscard]] std::size_t layerCount() const { return m_layers.size(); }
  [[nodiscard]] std::size_t layerBytes() const;

  // The same for a picture of a passing state (the front alert's box, its button pressed or not): only the
  // latest one asked for is kept, so that they do not pile up.
  cairo_surface_t* latestLayer(const std::string& key, int width, int height, const std::function<void(cairo_t*)>& paint);
  // How many times such a picture had to be painted (for tests).
  [[nodiscard]] std::uint64_t latestLayerPaints() const { return m_latestPaints; }

  // A small picture that frames draw again and again in passing (a wheel's row of text, shown squeezed by
  // the turn): painted by `paint` into a new `width` x `height` ARGB surface the first time its key is
  // asked for, and kept while frames draw it. Those no frame drew for a while go, and past a budget of
  // pixels the least recently drawn go first; another screen size drops them all. Null when cairo cannot
  // make the surface.
  cairo_surface_t* keptPicture(const std::string& key, int width, int height, const std::function<void(cairo_t*)>& paint);
  // How many such pictures are kept, their pixels' bytes, and how many times one had to be painted (for tests).
  [[nodiscard]] std::size_t keptPictureCount() const { return m_kept.size(); }
  [[nodiscard]] std::size_t keptPictureBytes() const { return m_keptBytes; }
  [[nodiscard]] std::uint64_t keptPicturePaints() const { return m_keptPaints; }
  // Called after a frame that drew every view of the screen: one that drew no kept picture shows none
  // now (the wheel gone, or under a sheet), and keeps none.
  void dropPicturesUnlessDrawnThisFrame();

  // The scaled image of `key`, painted by `paint` into a new surface of key.width x key.height pixels the
  // first time it is asked for, and kept while `pixels` (whose address the key holds) live and it is drawn.
  cairo_surface_t* scaledImage(const ScaledImageKey& key, const std::shared_ptr<const kit::PixelData>& pixels,
                               const std::function<void(cairo_t*)>& paint);
  // How many scaled images are kept, and how many times one had to be painted (for tests).
  [[nodiscard]] std::size_t scaledImageCount() const { return m_scaled.size(); }
  [[nodiscard]] std::uint64_t scaledImagePaints() const { return m_scaledPaints; }

  // A square thumbnail of a photo, `pixels` on a side, cut from its middle; null when the file cannot be
  // decoded. Kept by path and modification time, so a replaced photo is read again. With a loader, null
  // too while the thumbnail is not ready: it is never decoded here.
  cairo_surface_t* thumbnail(const std::filesystem::path& file, int pixels);
  // The thumbnails of `files` (the cells on screen, in order) that are not kept yet. Without a loader they
  // are decoded now, on several threads at once, so that a screen of photos appears in the time of a few
  // decodes rather than of all of them (the frame waits: snapshots show every thumbnail). With one, those
  // the loader finished are kept and the others are asked of it; the frame waits for none.
  void prefetchThumbnails(const std::vector<std::filesystem::path>& files, int pixels);

  // From now on thumbnails are made by `loader`'s threads (the window's choice, whose loop must not wait).
  void setThumbnailLoader(std::unique_ptr<ThumbnailLoader> loader);
  [[nodiscard]] ThumbnailLoader* thumbnailLoader() const { return m_loader.get(); }
  // Called once a frame after drawing: a frame that showed no thumbnails wants none still being made, and
  // keeps none.
  void endFrame();
  // How many thumbnails a frame had to wait for, decoded while it was drawn (for tests).
  [[nodiscard]] std::uint64_t thumbnailsDecodedInFrame() const { return m_decodedInFrame; }

  // The picture of the view tree that whole frames draw from while the tree does not change; null when the
  // cache keeps none. A cache keeps one unless told otherwise: a cache made for one frame has no use for it.
  [[nodiscard]] TreePicture* treePicture() const { return m_tree.get(); }
  void keepTreePicture(bool keep);

 private:
  struct LayoutDeleter {
    void operator()(PangoLayout* l) const { g_object_unref(l); }
  };
  struct Thumbnail {
    std::filesystem::file_time_type mtime;
    int pixels = 0;
    Surface surface;  // null: the file could not be decoded
    std::uint64_t lastUsed = 0;
  };

  struct Layer {
    int width = 0, height = 0;
    cairo_format_t format = CAIRO_FORMAT_ARGB32;
    Surface surface;
  };

  struct Kept {
    Surface surface;
    std::size_t bytes = 0;
    std::uint64_t lastUsed = 0;
  };

  struct Scaled {
    std::weak_ptr<const kit::PixelData> pixels;  // expired: the image is gone, and its address may be reused
    Surface surface;
    std::uint64_t lastUsed = 0;
  };

  const PangoFontDescription* font(const TextStyle& style);
  void dropKeptPictures();

  PangoContext* m_context = nullptr;
  std::map<std::string, PangoFontDescription*> m_fonts;
  std::unordered_map<std::string, std::unique_ptr<PangoLayout, LayoutDeleter>> m_layouts;
  bool m_recording = false;
  std::set<std::string> m_drawn, m_clipped;
  std::map<std::filesystem::path, Thumbnail> m_thumbnails;
  std::map<std::string, Layer> m_layers;
  std::vector<Surface> m_retiredLayers;  // replaced this frame, freed at the next
  std::string m_latestKey;
  Surface m_latest;
  std::uint64_t m_latestPaints = 0;
  std::map<ScaledImageKey, Scaled> m_scaled;
  std::size_t m_scaledBytes = 0;
  std::uint64_t m_scaledPaints = 0;
  std::unordered_map<std::string, Kept> m_kept;
  std::size_t m_keptBytes = 0;
  bool m_keptAsked = false;  // this frame drew a kept picture
  std::uint64_t m_keptPaints = 0;
  std::uint64_t m_frame = 0;
  int m_frameWidth = 0, m_frameHeight = 0;  // the last frame's pixels; 0: none yet
  std::unique_ptr<ThumbnailLoader> m_loader;
  bool m_thumbnailsAsked = false;  // this frame asked for thumbnails
  std::uint64_t m_decodedInFrame = 0;
  std::unique_ptr<TreePicture> m_tree;
};

}  // namespace render
