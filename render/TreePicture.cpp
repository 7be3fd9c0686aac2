// SPDX-License-Identifier: GPL-3.0-or-later
#include "TreePicture.h"

namespace render {

cairo_surface_t* TreePicture::of(const kit::ViewNode& root, float scale, int width, int height, cairo_format_t format,
                                 const std::function<void(cairo_t*)>& paint) {
  const bool sameTree = m_root.lock().get() == &root && m_revision == root.revision && m_scale == scale;
  if (!sameTree) {
    // A tree drawn whole for the first time as it is now (a new screen, or one just changed) is drawn
    // straight into the frame: most are drawn whole only once, and painting a picture would add a copy.
    m_root = root.weak_from_this();
    m_revision = root.revision;
    m_scale = scale;
    m_painted = false;
    return nullptr;
  }
  const bool sameSurface = m_surface && cairo_image_surface_get_width(m_surface.get()) == width &&
                           cairo_image_surface_get_height(m_surface.get()) == height &&
                           cairo_image_surface_get_format(m_surface.get()) == format;
  if (m_painted && sameSurface) return m_surface.get();
  if (sameSurface) paintOn(m_surface.get(), paint);
  else m_surface = paintedSurface(format, width, height, paint);
  m_painted = static_cast<bool>(m_surface);
  if (m_painted) ++m_paints;
  return m_surface.get();
}

}  // namespace render
