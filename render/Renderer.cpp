// SPDX-License-Identifier: GPL-3.0-or-later
#include "Renderer.h"

#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>
#include <system_error>
#include <vector>

#include "Painter.h"
#include "platform/toolkit/Device.h"
#include "platform/toolkit/TopLayer.h"
#include "platform/core/ReplaceFile.h"
#include "platform/core/Translation.h"
#include "platform/store/UserDefaults.h"
#include "RenderCache.h"
#include "TreePicture.h"

namespace render {

namespace {

// Where the screen's top left corner falls in the target's pixels, when drawing there lands on whole
// pixels of an image (no scaling or turning besides the screen's own scale): then a picture drawn
// elsewhere at that scale can be copied in unchanged.
struct PixelOrigin {
  int x = 0, y = 0;
};

std::optional<PixelOrigin> pixelOrigin(cairo_t* cr) {
  cairo_surface_t* target = cairo_get_target(cr);
  if (cairo_surface_get_type(target) != CAIRO_SURFACE_TYPE_IMAGE) return std::nullopt;
  double offsetX = 0, offsetY = 0, deviceX = 1, deviceY = 1;
  cairo_surface_get_device_offset(target, &offsetX, &offsetY);
  cairo_surface_get_device_scale(target, &deviceX, &deviceY);
  cairo_matrix_t m;
  cairo_get_matrix(cr, &m);
  if (offsetX != 0 || offsetY != 0 || deviceX != 1 || deviceY != 1 || m.xx != 1 || m.yy != 1 || m.xy != 0 ||
      m.yx != 0 || m.x0 != std::floor(m.x0) || m.y0 != std::floor(m.y0))
    return std::nullopt;
  return PixelOrigin{static_cast<int>(m.x0), static_cast<int>(m.y0)};
}

// A whole frame of a tree that shows only what its views hold is a copy of the tree's kept picture,
// painted again only when a view changed (then `painted` is set). False when the frame is to be drawn
// view by view.
bool copyTreePicture(cairo_t* cr, PixelOrigin origin, const Scene& scene, float scale, const kit::Damage& damage,
                     RenderCache& cache, bool& painted) {
  TreePicture* picture = cache.treePicture();
  if (!picture || !scene.root || !damage.isWholeScreen() || scene.shake.x != 0 || scene.shake.y != 0)
    return false;
  const cairo_format_t format = cairo_image_surface_get_format(cairo_get_target(cr));
  if (format != CAIRO_FORMAT_ARGB32 && format != CAIRO_FORMAT_RGB24) return false;
  // The screen must cover whole pixels, or its edge pixels would blend with what lies beside it.
  const double width = scene.screen.width * double(scale), height = scene.screen.height * double(scale);
  if (width != std::floor(width) || height != std::floor(height)) return false;
  const kit::ViewNode& root = *scene.root.node();
  // A tree that shows more than its views hold (a spinner turning, a caret blinking, a wheel coasting) is
  // drawn afresh each frame.
  if (kit::changesOnTheirOwn(root, scene.time, firstVisibleSubview).next) return false;
  cairo_surface_t* kept = picture->of(root, scale, int(width), int(height), format, [&](cairo_t* pc) {
    cairo_scale(pc, scale, scale);
    cairo_rectangle(pc, 0, 0, scene.screen.width, scene.screen.height);
    cairo_clip(pc);
    cairo_set_source_rgb(pc, 0, 0, 0);
    cairo_paint(pc);
    Painter painter{pc, scale, scene, cache};
    drawView(painter, root);
    painted = true;
  });
  if (!kept) return false;
  cairo_save(cr);
  cairo_identity_matrix(cr);
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_set_source_surface(cr, kept, origin.x, origin.y);
  cairo_paint(cr);
  cairo_restore(cr);
  return true;
}

}  // namespace

Scene sceneOf(kit::View root, kit::Platform& platform, double time) {
  Scene scene;
  scene.root = std::move(root);
  scene.topLayer = platform.topLayer().view();
  scene.screen = platform.screenSize();
  scene.time = time;
  scene.dark = platform.device().proximityState();
  if (platform.defaults().writesHeldUp()) scene.notice = N_("Settings not saved yet: another program is using them");
  return scene;
}

void draw(cairo_t* cr, const Scene& scene, float scale, const kit::Damage& damage) {
  if (!cr || !(scale > 0) || !std::isfinite(scale)) return;
  const kit::DrawingScope drawing;
  std::unique_ptr<RenderCache> own;
  RenderCache* cache = scene.cache;
  if (!cache) {
    own = std::make_unique<RenderCache>();
    own->keepTreePicture(false);
    cache = own.get();
  }
  const PixelSize pixels = pixelSize(scene.screen, scale);
  cache->beginFrame(pixels.width, pixels.height);

  cairo_save(cr);
  const std::optional<PixelOrigin> origin = pixelOrigin(cr);
  cairo_scale(cr, scale, scale);
  cairo_rectangle(cr, 0, 0, scene.screen.width, scene.screen.height);
  cairo_clip(cr);
  if (!damage.isWholeScreen()) {
    for (const kit::Rect& r : damage.rects()) cairo_rectangle(cr, r.minX(), r.minY(), r.size.width, r.size.height);
    cairo_clip(cr);
  }
  // A sheet in the top layer takes the whole screen: what lies under it is not drawn.
  const bool covered = scene.topLayer && kit::coversScreen(*scene.topLayer.node(), scene.screen);
  // With the proximity sensor covered the screen is off: black, whatever is on it.
  bool pictureRepainted = false;
  const bool fromPicture =
      !scene.dark && !covered && origin && copyTreePicture(cr, *origin, scene, scale, damage, *cache, pictureRepainted);
  if (!fromPicture) {
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_paint(cr);
  }
  if (!scene.dark) {
    cairo_translate(cr, scene.shake.x, scene.shake.y);
    Painter painter{cr, scale, scene, *cache, damage, scene.shake};
    if (scene.root && !covered && !fromPicture) drawView(painter, *scene.root.node());
    // The bar is drawn over the screen's own picture, never kept in it: its time changes on its own.
    if (scene.statusBar.shown && !covered && scene.root) drawStatusBar(painter, scene.statusBar, *scene.root.node());
    if (scene.topLayer) drawView(painter, *scene.topLayer.node());
    if (!scene.notice.empty()) drawNotice(painter, scene.notice, scene.screen);
  }
  cairo_restore(cr);
  // Every view drawn (or the kept picture of them painted again), and no kept picture among them: the
  // wheel whose rows they were is gone.
  if (!scene.dark && damage.isWholeScreen() && (!fromPicture || pictureRepainted)) cache->dropPicturesUnlessDrawnThisFrame();
  cache->endFrame();
}

PixelSize pixelSize(kit::Size screen, float scale) {
  return {std::max(1, static_cast<int>(std::lround(screen.width * scale))),
          std::max(1, static_cast<int>(std::lround(screen.height * scale)))};
}

kit::Result<void> writePNG(const Scene& scene, float scale, const std::filesystem::path& file) {
  auto fail = [&](const std::string& why) { return kit::fail("could not write " + file.string() + ": " + why); };
  if (file.empty()) return kit::fail("no file name was given");
  if (!(scale > 0) || scale > 8 || !std::isfinite(scale)) return fail("unsupported scale " + std::to_string(scale));
  // Plain names, not a structured binding: the lambdas below take them, which clang refuses for bindings.
  const PixelSize size = pixelSize(scene.screen, scale);
  const int width = size.width;
  const int height = size.height;
  Surface surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height));
  if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS)
    return fail(cairo_status_to_string(cairo_surface_status(surface.get())));
  paintOn(surface.get(), [&](cairo_t* cr) { draw(cr, scene, scale); });

  // The screen is opaque (drawing starts from black), so the pixels go out as RGB. libpng's fast
  // setting is several times quicker than its default and costs about 40% in size: right for snapshots.
  const auto* data = cairo_image_surface_get_data(surface.get());
  const int stride = cairo_image_surface_get_stride(surface.get());
  std::vector<std::uint8_t> rgb(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3);
  for (int y = 0; y < height; ++y) {
    const auto* row = reinterpret_cast<const std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
    std::uint8_t* out = rgb.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width) * 3;
    for (int x = 0; x < width; ++x) {
      out[3 * x] = static_cast<std::uint8_t>(row[x] >> 16);
      out[3 * x + 1] = static_cast<std::uint8_t>(row[x] >> 8);
      out[3 * x + 2] = static_cast<std::uint8_t>(row[x]);
    }
  }
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(width);
  image.height = static_cast<png_uint_32>(height);
  image.format = PNG_FORMAT_RGB;
  image.flags = PNG_IMAGE_FLAG_FAST;

  // Written beside the target and renamed over it, so a reader never sees half a file.
  const auto written = kit::replaceFile(file, [&](std::FILE* out) -> kit::Result<void> {
    if (png_image_write_to_stdio(&image, out, 0, rgb.data(), width * 3, nullptr) == 0) return kit::fail(image.message);
    return {};
  });
  png_image_free(&image);
  if (!written) return fail(written.error().message);
  return {};
}

}  // namespace render
