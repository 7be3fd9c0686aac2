// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/toolkit/ImageView.h"

namespace kit {

ImageView ImageView::make(Rect frame) { return makeView<ImageView>(frame); }

void ImageView::setImage(Image image) {
  if (!m_node || n()->image == image) return;
  n()->image = std::move(image);
  setNeedsDisplay(*m_node);
}

}  // namespace kit
