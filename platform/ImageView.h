/*
 * A view node holding one picture, and the handle that reads it.
 */
#pragma once
#include "Image.h"
#include "View.h"

namespace kit {

struct ImageViewNode : ViewNode {
  [[nodiscard]] ViewKind kind() const override { return ViewKind::ImageView; }
  Image image;
};

class ImageView : public ViewOf<ImageViewNode, ViewKind::ImageView> {
 public:
  using ViewOf::ViewOf;
  static ImageView make(Rect frame);
  // A handle without a node gives a default-constructed Image.
  [[nodiscard]] Image image() const { return m_node ? n()->image : Image{}; }
  void setImage(Image image);
};

}  // namespace kit
