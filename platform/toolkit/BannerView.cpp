// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/toolkit/BannerView.h"

namespace kit {

// Makes the banner view and stores what it is given in the shared node, doing nothing on an empty
// handle; of these setters only loadRequest asks for a redraw.
BannerView BannerView::make(Rect frame) { return makeView<BannerView>(frame); }

void BannerView::setAdUnitID(std::string id) {
  if (m_node) n()->adUnitID = std::move(id);  // not drawn
}

void BannerView::setRootViewController(ViewControllerBase* controller) {
  if (m_node) n()->rootViewController = controller;
}

void BannerView::loadRequest(const BannerRequest& request) {
  (void)request;
  if (!m_node) return;
  ++n()->requestsLoaded;
  setNeedsDisplay(*m_node);
}

}  // namespace kit
