// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The picture of a view tree, kept between frames. A whole frame of a screen none of whose views changed
// since it was last drawn (an alert coming or going over it, the window exposed, a panel shown again) is
// one copy of that picture instead of the drawing of every view. The tree's revision says when it changed:
// every redraw a view asks for counts on it and on each view above it. A tree is drawn straight into the
// frame the first time it is drawn whole as it is; the picture is painted the second time.
#include <cairo.h>

#include <cstdint>
#include <functional>
#include <memory>

#include "RenderCache.h"
#include "platform/toolkit/View.h"

namespace render {

struct Scene;

class TreePicture {
 public:
  // The picture of `root` as it is now, `width` x `height` pixels in `format` at `scale`: the one kept when
  // nothing of it changed since it was painted; painted by `paint` when the tree is drawn whole a second
  // time unchanged. Null the first time: the frame then draws the tree itself.
  cairo_surface_t* of(const kit::ViewNode& root, float scale, int width, int height, cairo_format_t format,
                      const std::function<void(cairo_t*)>& paint);
  // How many times the picture was painted (for tests).
  [[nodiscard]] std::uint64_t paints() const { return m_paints; }

 private:
  std::weak_ptr<const kit::ViewNode> m_root;  // expired: the tree is gone, and its address may be reused
  std::uint64_t m_revision = 0;
  float m_scale = 0;
  bool m_painted = false;  // the surface holds that tree at that revision
  Surface m_surface;
  std::uint64_t m_paints = 0;
};

}  // namespace render
