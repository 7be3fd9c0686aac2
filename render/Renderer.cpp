#include "Renderer.h"

#include <cmath>
#include <system_error>

#include "Painter.h"
#include "RenderCache.h"

namespace render {

void draw(cairo_t* cr, const Scene& scene, float scale) {
  if (!cr || !(scale > 0) || !std::isfinite(scale)) return;
  std::unique_ptr<RenderCache> own;
  RenderCache* cache = scene.cache;
  if (!cache) {
    own = std::make_unique<RenderCache>();
    cache = own.get();
  }
  cache->beginFrame();

  cairo_save(cr);
  cairo_scale(cr, scale, scale);
  cairo_rectangle(cr, 0, 0, kScreenWidth, kScreenHeight);
  cairo_clip(cr);
  cairo_set_source_rgb(cr, 0, 0, 0);
  cairo_paint(cr);
  // With the proximity sensor covered the screen is off: black, whatever is on it.
  if (!scene.dark) {
    cairo_translate(cr, scene.shake.x, scene.shake.y);
    Painter painter{cr, scale, scene, *cache};
    // A presented picker takes the whole screen: what lies under it is not drawn.
    if (scene.modal)
      drawModalSheet(painter, *scene.modal);
    else if (scene.root)
      drawView(painter, *scene.root.node());
    if (scene.alerts && !scene.alerts->empty()) drawAlert(painter, scene.alerts->front());
  }
  cairo_restore(cr);
}

bool writePNG(const Scene& scene, float scale, const std::filesystem::path& file, std::string* error) {
  auto fail = [&](const std::string& why) {
    if (error) *error = "could not write " + file.string() + ": " + why;
    return false;
  };
  if (!(scale > 0) || scale > 8 || !std::isfinite(scale)) return fail("unsupported scale " + std::to_string(scale));
  const int width = static_cast<int>(std::lround(kScreenWidth * scale));
  const int height = static_cast<int>(std::lround(kScreenHeight * scale));
  Surface surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height));
  if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS)
    return fail(cairo_status_to_string(cairo_surface_status(surface.get())));
  cairo_t* cr = cairo_create(surface.get());
  draw(cr, scene, scale);
  cairo_destroy(cr);
  cairo_surface_flush(surface.get());

  // Written beside the target and renamed over it, so a reader never sees half a file.
  std::filesystem::path partial = file;
  partial += ".part";
  const cairo_status_t status = cairo_surface_write_to_png(surface.get(), partial.c_str());
  std::error_code ec;
  if (status != CAIRO_STATUS_SUCCESS) {
    std::filesystem::remove(partial, ec);
    return fail(cairo_status_to_string(status));
  }
  std::filesystem::rename(partial, file, ec);
  if (ec) {
    std::error_code ignored;
    std::filesystem::remove(partial, ignored);
    return fail(ec.message());
  }
  return true;
}

}  // namespace render
