// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include "platform/media/Image.h"
#include "platform/toolkit/View.h"

namespace kit {

// Pairs a node that holds one picture with the ImageView handle that reads and replaces it; copies
// of the handle share the node, and so the picture.
struct ImageViewNode : ViewNode {
  [[nodiscard]] ViewKind kind() const override { return ViewKind::ImageView; }
  Image image;
};

class ImageView : public ViewOf<ImageViewNode, ViewKind::ImageView> {
 public:
  using ViewOf::ViewOf;
  static ImageView make(Rect frame);
  [[nodiscard]] Image image() const { return get(&ImageViewNode::image); }
  void setImage(Image image) { set(&ImageViewNode::image, std::move(image)); }
};

}  // namespace kit
