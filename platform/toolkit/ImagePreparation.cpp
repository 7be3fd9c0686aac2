// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/toolkit/ImagePreparation.h"

#include <utility>

#include "platform/toolkit/Button.h"
#include "platform/toolkit/ImageView.h"

namespace kit {

// Decodes images on a background thread and gathers them from a view tree. Each prepare moves the
// previous thread into the new one, which joins it first, so the batches run in order and wait()
// need join only the newest.
void ImagePreparation::prepare(std::vector<Image> images, float drawScale) {
  if (images.empty()) return;
  // The work asked before finishes first, on the new thread, so that the main thread never waits here.
  m_worker = std::jthread([before = std::move(m_worker), images = std::move(images), drawScale](
                              std::stop_token stop) mutable {
    if (before.joinable()) before.join();
    for (const Image& image : images) {
      // Checked between images, so an image already being decoded is finished before the thread
      // stops.
      if (stop.stop_requested()) return;
      image.prepare(drawScale);
    }
  });
}

void ImagePreparation::wait() {
  if (m_worker.joinable()) m_worker.join();
}

namespace {

void collect(const View& view, std::vector<Image>& images) {
  if (const auto imageView = view.as<ImageView>()) {
    if (auto image = imageView.image()) images.push_back(std::move(image));
  } else if (const auto button = view.as<Button>()) {
    // The node is read directly because the button's own getter gives the background of one state
    // at a time.
    const auto& node = static_cast<const ButtonNode&>(*button.node());
    if (node.image) images.push_back(node.image);
    for (const auto& [state, image] : node.backgroundImages)
      if (image) images.push_back(image);
  }
  // Children are visited whatever the parent's kind; an image used by two views is listed twice.
  for (const View& child : view.subviews()) collect(child, images);
}

}  // namespace

std::vector<Image> imagesIn(const View& root) {
  std::vector<Image> images;
  collect(root, images);
  return images;
}

}  // namespace kit
