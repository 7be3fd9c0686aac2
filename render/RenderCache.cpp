// SPDX-License-Identifier: GPL-3.0-or-later
#include "RenderCache.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <functional>
#include <limits>
#include <thread>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "ThumbnailLoader.h"
#include "TreePicture.h"

namespace render {

namespace {

// Enough for every label of a few screens; beyond that the table is rebuilt rather than grown.
constexpr std::size_t kMaxLayouts = 1024;
// A photo sheet shows about 24 cells; a few pages are kept around for scrolling back.
constexpr std::size_t kMaxThumbnails = 240;
// Scaled images: every image of a few screens at 2x (each full-screen one is 2.4 MB at 640 x 960).
constexpr std::size_t kMaxScaledBytes = 64u << 20;

// Kept pictures: a wheel's rows at 2x are some 40 KB each; a few wheels' worth of titles fit.
constexpr std::size_t kMaxKeptBytes = 8u << 20;
// A kept picture no frame drew in this many frames (a few seconds of a turning wheel) is dropped.
constexpr std::uint64_t kKeptIdleFrames = 240;

std::size_t surfaceBytes(const ScaledImageKey& key) { return std::size_t(key.width) * std::size_t(key.height) * 4; }

}  // namespace

// The style's values as their bytes, then the text: built for every text of every frame, so no number is
// formatted (a float's decimal form also took widths a millionth apart for the same).
std::string layoutKey(const std::string& text, const TextStyle& s) {
  const auto append = [](std::string& key, const auto& value) {
    key.append(reinterpret_cast<const char*>(&value), sizeof value);
  };
  std::string key;
  key.reserve(text.size() + s.family.size() + 32);
  key += s.family;
  key += '\x1f';
  append(key, s.size);
  key += s.bold ? 'b' : 'r';
  append(key, s.boldStart);
  append(key, s.boldEnd);
  key += static_cast<char>(s.alignment);
  append(key, s.lines);
  append(key, s.width);
  append(key, s.height);
  key += text;
  return key;
}

kit::Size ShapedText::size() const {
  PangoRectangle logical;
  pango_layout_get_extents(layout, nullptr, &logical);
  return {float(logical.width * scale / PANGO_SCALE), float(logical.height * scale / PANGO_SCALE)};
}

void ShapedText::show(cairo_t* cr, double x, double y) const {
  cairo_save(cr);
  cairo_translate(cr, x, y);
  cairo_scale(cr, scale, scale);
  cairo_move_to(cr, 0, 0);
  pango_cairo_show_layout(cr, layout);
  cairo_restore(cr);
}

void paintOn(cairo_surface_t* surface, const std::function<void(cairo_t*)>& paint) {
  cairo_t* cr = cairo_create(surface);
  paint(cr);
  cairo_destroy(cr);
  cairo_surface_flush(surface);
}

Surface paintedSurface(cairo_format_t format, int width, int height, const std::function<void(cairo_t*)>& paint) {
  Surface surface(cairo_image_surface_create(format, width, height));
  if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) return {};
  paintOn(surface.get(), paint);
  return surface;
}

PangoContext* RenderCache::newContext(PangoFontMap* fonts) {
  PangoContext* context = pango_font_map_create_context(fonts ? fonts : pango_cairo_font_map_get_default());
  // Unhinted metrics keep glyph advances independent of the device scale, so layouts can be shared.
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_SLIGHT);
  cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
  pango_cairo_context_set_font_options(context, options);
  cairo_font_options_destroy(options);
  pango_context_set_round_glyph_positions(context, FALSE);
  // The language text is itemised in, said outright: unset, Pango itemises in the default language but
  // loads the font of an empty line (and its metrics) for no language, which fontconfig sorts apart, a
  // second set of faces matched for every weight on the first frame.
  pango_context_set_language(context, pango_language_get_default());
  return context;
}

RenderCache::RenderCache(PangoFontMap* fonts) : m_context(newContext(fonts)), m_tree(std::make_unique<TreePicture>()) {}

RenderCache::~RenderCache() {
  m_layouts.clear();
  for (auto& [key, desc] : m_fonts) pango_font_description_free(desc);
  g_object_unref(m_context);
}

void RenderCache::keepTreePicture(bool keep) {
  if (!keep) m_tree.reset();
  else if (!m_tree) m_tree = std::make_unique<TreePicture>();
}

void RenderCache::beginFrame(int width, int height) {
  ++m_frame;
  m_keptAsked = false;
  m_retiredLayers.clear();
  // Scaled copies of images that are gone serve nothing; past the budget, those not drawn lately go too.
  const auto drop = [this](auto&& unwanted) {
    std::erase_if(m_scaled, [&](const auto& entry) {
      if (!unwanted(entry.second)) return false;
      m_scaledBytes -= surfaceBytes(entry.first);
      return true;
    });
  };
  drop([](const Scaled& s) { return s.pixels.expired(); });
  if (width > 0 && height > 0) {
    // Another screen: what is drawn on it is scaled afresh once, and the screen's layers are painted for
    // it; those of the last size go now rather than at the budget.
    if (m_frameWidth > 0 && (width != m_frameWidth || height != m_frameHeight)) {
      drop([](const Scaled&) { return true; });
      m_layers.clear();
      m_kept.clear();
      m_keptBytes = 0;
    }
    m_frameWidth = width;
    m_frameHeight = height;
  }
  if (m_scaledBytes > kMaxScaledBytes) drop([this](const Scaled& s) { return s.lastUsed + 1 < m_frame; });
  if (m_scaledBytes > kMaxScaledBytes) drop([](const Scaled&) { return true; });
  dropKeptPictures();
  if (m_layouts.size() > kMaxLayouts) m_layouts.clear();
  if (m_thumbnails.size() > kMaxThumbnails) {
    // Keep the most recently drawn half.
    std::vector<std::uint64_t> uses;
    uses.reserve(m_thumbnails.size());
    for (const auto& [path, t] : m_thumbnails) uses.push_back(t.lastUsed);
    std::nth_element(uses.begin(), uses.begin() + uses.size() / 2, uses.end());
    const std::uint64_t median = uses[uses.size() / 2];
    std::erase_if(m_thumbnails, [&](const auto& entry) { return entry.second.lastUsed < median; });
  }
}

const PangoFontDescription* RenderCache::font(const TextStyle& style) {
  std::string key = style.family + '\x1f' + (style.bold ? "b" : "r");
  auto it = m_fonts.find(key);
  if (it != m_fonts.end()) return it->second;
  PangoFontDescription* desc = pango_font_description_new();
  pango_font_description_set_family(desc, style.family.empty() ? "Helvetica" : style.family.c_str());
  pango_font_description_set_absolute_size(desc, kShapingSize * PANGO_SCALE);
  pango_font_description_set_weight(desc, style.bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
  m_fonts.emplace(std::move(key), desc);
  return desc;
}

ShapedText RenderCache::shaped(const std::string& text, const TextStyle& style) {
  // Layout units per point: the layout is shaped at kShapingSize, its box widened to match.
  const double k = kShapingSize / std::max(1.0f, style.size);
  std::string key = layoutKey(text, style);
  auto it = m_layouts.find(key);
  if (it != m_layouts.end()) return {it->second.get(), 1 / k};

  PangoLayout* layout = pango_layout_new(m_context);
  pango_layout_set_font_description(layout, font(style));
  // Text from files or the user need not be valid UTF-8; Pango would refuse it whole, so bad bytes are replaced.
  gchar* valid = g_utf8_make_valid(text.c_str(), static_cast<gssize>(text.size()));
  pango_layout_set_text(layout, valid, -1);
  const std::size_t validLength = std::string_view(valid).size();
  g_free(valid);
  if (style.boldStart >= 0 && static_cast<std::size_t>(style.boldStart) < validLength) {
    PangoAttrList* attrs = pango_attr_list_new();
    PangoAttribute* bold = pango_attr_weight_new(PANGO_WEIGHT_BOLD);
    bold->start_index = static_cast<guint>(style.boldStart);
    bold->end_index = style.boldEnd < 0 ? PANGO_ATTR_INDEX_TO_TEXT_END : static_cast<guint>(style.boldEnd);
    pango_attr_list_insert(attrs, bold);
    pango_layout_set_attributes(layout, attrs);
    pango_attr_list_unref(attrs);
  }
  switch (style.alignment) {
    case kit::TextAlignment::Left: pango_layout_set_alignment(layout, PANGO_ALIGN_LEFT); break;
    case kit::TextAlignment::Center: pango_layout_set_alignment(layout, PANGO_ALIGN_CENTER); break;
    case kit::TextAlignment::Right: pango_layout_set_alignment(layout, PANGO_ALIGN_RIGHT); break;
  }
  if (style.width >= 0) {
    pango_layout_set_width(layout, static_cast<int>(std::lround(style.width * k * PANGO_SCALE)));
    pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
    pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_END);
    if (style.lines > 0)
      pango_layout_set_height(layout, -style.lines);
    else if (style.height >= 0)
      pango_layout_set_height(layout, static_cast<int>(std::lround(style.height * k * PANGO_SCALE)));
    else
      pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_NONE);
  } else if (style.lines == 1) {
    pango_layout_set_single_paragraph_mode(layout, TRUE);
  }
  auto [pos, inserted] = m_layouts.emplace(std::move(key), std::unique_ptr<PangoLayout, LayoutDeleter>(layout));
  (void)inserted;
  return {pos->second.get(), 1 / k};
}

cairo_surface_t* RenderCache::layer(const std::string& key, int width, int height,
                                    const std::function<void(cairo_t*)>& paint, cairo_format_t format) {
  auto it = m_layers.find(key);
  if (it != m_layers.end() && it->second.width == width && it->second.height == height && it->second.format == format)
    return it->second.surface.get();
  if (it != m_layers.end()) {
    // Of another size: the screen it served is gone. What was handed out stays valid to the frame's end.
    m_retiredLayers.push_back(std::move(it->second.surface));
    m_layers.erase(it);
  }
  Surface surface = paintedSurface(format, width, height, paint);
  if (!surface) return nullptr;  // out of memory: asked for again next time
  return m_layers.insert_or_assign(key, Layer{width, height, format, std::move(surface)}).first->second.surface.get();
}

std::size_t RenderCache::layerBytes() const {
  std::size_t bytes = 0;
  for (const auto& [key, l] : m_layers)
    bytes += std::size_t(cairo_image_surface_get_stride(l.surface.get())) * std::size_t(l.height);
  return bytes;
}

cairo_surface_t* RenderCache::latestLayer(const std::string& key, int width, int height,
                                          const std::function<void(cairo_t*)>& paint) {
  if (width <= 0 || height <= 0) return nullptr;
  std::string full = key + '@' + std::to_string(width) + 'x' + std::to_string(height);
  if (m_latest && m_latestKey == full) return m_latest.get();
  m_latest = paintedSurface(CAIRO_FORMAT_ARGB32, width, height, paint);
  m_latestKey = m_latest ? std::move(full) : std::string();
  if (m_latest) ++m_latestPaints;
  return m_latest.get();
}

cairo_surface_t* RenderCache::scaledImage(const ScaledImageKey& key, const std::shared_ptr<const kit::PixelData>& pixels,
                                          const std::function<void(cairo_t*)>& paint) {
  if (key.width <= 0 || key.height <= 0 || !pixels) return nullptr;
  auto it = m_scaled.find(key);
  if (it != m_scaled.end() && it->second.pixels.lock() == pixels) {
    it->second.lastUsed = m_frame;
    return it->second.surface.get();
  }
  if (it != m_scaled.end()) {  // another image now at the same address
    m_scaledBytes -= surfaceBytes(it->first);
    m_scaled.erase(it);
  }
  Surface surface = paintedSurface(CAIRO_FORMAT_ARGB32, key.width, key.height, paint);
  if (!surface) return nullptr;
  ++m_scaledPaints;
  m_scaledBytes += surfaceBytes(key);
  auto& slot = m_scaled[key];
  slot = Scaled{pixels, std::move(surface), m_frame};
  return slot.surface.get();
}

void RenderCache::dropKeptPictures() {
  const auto drop = [this](auto&& unwanted) {
    std::erase_if(m_kept, [&](const auto& entry) {
      if (!unwanted(entry.second)) return false;
      m_keptBytes -= entry.second.bytes;
      return true;
    });
  };
  drop([this](const Kept& k) { return k.lastUsed + kKeptIdleFrames < m_frame; });
  if (m_keptBytes <= kMaxKeptBytes) return;
  // Past the budget: those drawn longest ago go, until at most half of it is left for what comes next.
  std::vector<std::pair<std::uint64_t, std::size_t>> byUse;  // (frame last drawn, bytes), the newest first
  byUse.reserve(m_kept.size());
  for (const auto& [key, k] : m_kept) byUse.emplace_back(k.lastUsed, k.bytes);
  std::sort(byUse.begin(), byUse.end(), std::greater<>());
  std::size_t bytes = 0;
  std::uint64_t keepFrom = std::numeric_limits<std::uint64_t>::max();
  for (const auto& [used, size] : byUse) {
    if (bytes + size > kMaxKeptBytes / 2) break;
    bytes += size;
    keepFrom = used;
  }
  drop([keepFrom](const Kept& k) { return k.lastUsed < keepFrom; });
  if (m_keptBytes > kMaxKeptBytes) drop([](const Kept&) { return true; });
}

void RenderCache::dropPicturesUnlessDrawnThisFrame() {
  if (std::exchange(m_keptAsked, false)) return;
  m_kept.clear();
  m_keptBytes = 0;
}

cairo_surface_t* RenderCache::keptPicture(const std::string& key, int width, int height,
                                          const std::function<void(cairo_t*)>& paint) {
  if (width <= 0 || height <= 0) return nullptr;
  m_keptAsked = true;
  auto it = m_kept.find(key);
  if (it != m_kept.end()) {
    it->second.lastUsed = m_frame;
    return it->second.surface.get();
  }
  Surface surface = paintedSurface(CAIRO_FORMAT_ARGB32, width, height, paint);
  if (!surface) return nullptr;
  ++m_keptPaints;
  const std::size_t bytes = std::size_t(cairo_image_surface_get_stride(surface.get())) * std::size_t(height);
  m_keptBytes += bytes;
  return m_kept.emplace(key, Kept{std::move(surface), bytes, m_frame}).first->second.surface.get();
}

void RenderCache::setThumbnailLoader(std::unique_ptr<ThumbnailLoader> loader) { m_loader = std::move(loader); }

void RenderCache::endFrame() {
  if (std::exchange(m_thumbnailsAsked, false)) return;
  if (m_loader) m_loader->cancel();
  // No photo grid on the screen (its picker closed): what its thumbnails took is given back, to the
  // system too once the workers that made them are done.
  if (m_thumbnails.empty()) return;
  std::map<std::filesystem::path, Thumbnail>().swap(m_thumbnails);
  if (m_loader) m_loader->giveBack();
}

void RenderCache::prefetchThumbnails(const std::vector<std::filesystem::path>& files, int pixels) {
  m_thumbnailsAsked = true;
  if (m_loader) {
    for (DecodedThumbnail& done : m_loader->take()) {
      Thumbnail t;
      t.mtime = done.request.mtime;
      t.pixels = done.request.pixels;
      t.lastUsed = m_frame;
      t.surface = std::move(done.surface);
      m_thumbnails[done.request.file] = std::move(t);
    }
  }
  struct Job {
    std::filesystem::path file;
    std::filesystem::file_time_type mtime;
    Surface surface;
  };
  std::vector<Job> jobs;
  for (const auto& file : files) {
    std::error_code ec;
    const auto mtime = std::filesystem::last_write_time(file, ec);
    if (ec) continue;
    auto it = m_thumbnails.find(file);
    if (it != m_thumbnails.end() && it->second.mtime == mtime && it->second.pixels == pixels) continue;
    jobs.push_back({file, mtime, nullptr});
  }
  if (m_loader) {
    // Asked for every frame that shows the grid: what scrolled away since is no longer wanted.
    std::vector<ThumbnailRequest> wanted;
    wanted.reserve(jobs.size());
    for (Job& job : jobs) wanted.push_back({std::move(job.file), job.mtime, pixels});
    m_loader->request(std::move(wanted));
    return;
  }
  if (jobs.size() < 2) return;  // one is decoded as it is drawn
  m_decodedInFrame += jobs.size();
  // Each worker decodes and scales whole photos into surfaces of its own; only the main thread touches the cache.
  const unsigned workers = std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
  std::atomic<std::size_t> next{0};
  auto work = [&] {
    for (std::size_t i = next++; i < jobs.size(); i = next++) jobs[i].surface = decodeThumbnail(jobs[i].file, pixels);
  };
  {
    std::vector<std::jthread> threads;
    for (unsigned t = 1; t < std::min<std::size_t>(workers, jobs.size()); ++t) threads.emplace_back(work);
    work();
  }
  for (Job& job : jobs) {
    Thumbnail t;
    t.mtime = job.mtime;
    t.pixels = pixels;
    t.lastUsed = m_frame;
    t.surface = std::move(job.surface);
    m_thumbnails[job.file] = std::move(t);
  }
}

cairo_surface_t* RenderCache::thumbnail(const std::filesystem::path& file, int pixels) {
  std::error_code ec;
  const auto mtime = std::filesystem::last_write_time(file, ec);
  if (ec) return nullptr;
  auto it = m_thumbnails.find(file);
  if (it != m_thumbnails.end() && it->second.mtime == mtime && it->second.pixels == pixels) {
    it->second.lastUsed = m_frame;
    return it->second.surface.get();
  }
  if (m_loader) return nullptr;  // a blank cell until the loader has it
  Thumbnail t;
  t.mtime = mtime;
  t.pixels = pixels;
  t.lastUsed = m_frame;
  // A photo that cannot be decoded keeps an empty entry and is drawn as a blank cell; picking it is
  // refused (and reported) by the picker itself, so the drawing says nothing more.
  ++m_decodedInFrame;
  t.surface = decodeThumbnail(file, pixels);
  auto& slot = m_thumbnails[file];
  slot = std::move(t);
  return slot.surface.get();
}

}  // namespace render
