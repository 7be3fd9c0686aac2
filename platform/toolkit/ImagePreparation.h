// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Pictures about to be shown, decoded ahead on a thread of their own so that the frame that first shows
// them costs no decoding. The thread belongs to the preparation: ending it stops the work and waits.
#include <thread>
#include <vector>

#include "platform/media/Image.h"
#include "platform/toolkit/View.h"

namespace kit {

class ImagePreparation {
 public:
  // Decodes the pixels `images` are drawn with at `drawScale` device pixels a point, after whatever was
  // asked before. An image that cannot be decoded is left for its drawing to report.
  void prepare(std::vector<Image> images, float drawScale);
  // Returns once everything asked so far is decoded.
  void wait();

 private:
  std::jthread m_worker;
};

// The pictures of `root`'s tree: image views' images, buttons' icons and backgrounds of every state.
std::vector<Image> imagesIn(const View& root);

}  // namespace kit
