// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Our banner component: a 320 x 50 house banner drawn in its frame. It fetches nothing from any network;
// loading a request only marks it loaded so that it shows its banner.
#include <string>

#include "platform/toolkit/View.h"

namespace kit {

class ViewControllerBase;

struct BannerRequest {
  static BannerRequest request() { return {}; }
};

struct BannerNode : ViewNode {
  [[nodiscard]] ViewKind kind() const override { return ViewKind::Banner; }
  std::string adUnitID;
  ViewControllerBase* rootViewController = nullptr;  // not owned: the controller that presents what a tap opens
  int requestsLoaded = 0;
};

class BannerView : public ViewOf<BannerNode, ViewKind::Banner> {
 public:
  using ViewOf::ViewOf;
  static BannerView make(Rect frame);
  void setAdUnitID(std::string id);
  [[nodiscard]] std::string adUnitID() const { return m_node ? n()->adUnitID : std::string(); }
  void setRootViewController(ViewControllerBase* controller);
  [[nodiscard]] ViewControllerBase* rootViewController() const { return m_node ? n()->rootViewController : nullptr; }
  void loadRequest(const BannerRequest& request);
  [[nodiscard]] int requestsLoaded() const { return m_node ? n()->requestsLoaded : 0; }
};

}  // namespace kit
