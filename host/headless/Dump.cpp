// SPDX-License-Identifier: GPL-3.0-or-later
#include "host/headless/Dump.h"

#include <cmath>
#include <cstdio>

#include "platform/toolkit/ActivityIndicator.h"
#include "platform/store/UserDefaults.h"

namespace headless {
namespace {

// Gives null only when there is neither a picture nor a source name. An image that is empty but
// still has a source prints that name.
Json imageName(const kit::Image& image) {
  if (!image && image.source().empty()) return nullptr;
  return image.source();
}

// An empty string prints as null, so a reader of the dump tests for null and not for "".
Json flag(const std::string& s) { return s.empty() ? Json(nullptr) : Json(s); }

}  // namespace

// HeadlessHost::read merges this object over its own "id" and "shown" fields, so a key of either
// name added here would replace them there.
Json describeView(const kit::View& view) {
  Json v = Json::object();
  v["hidden"] = view.isHidden();
  // The kind checks are separate ifs, not a chain: a view that converts to several kinds collects
  // the fields of each, and a later one overwrites a shared key such as "text".
  if (auto l = view.as<kit::Label>()) v["text"] = l.text();
  if (auto t = view.as<kit::TextField>()) {
    v["text"] = t.text();
    if (t.isEditing()) v["editing"] = true;  // the keyboard is up for it
  }
  if (auto b = view.as<kit::Button>()) {
    v["title"] = b.title();
    v["background"] = imageName(b.backgroundImage(kit::ControlState::Normal));
  }
  if (auto i = view.as<kit::ImageView>()) v["image"] = imageName(i.image());
  if (auto s = view.as<kit::Slider>()) {
    v["value"] = s.value();
    v["min"] = s.minimumValue();
    v["max"] = s.maximumValue();
    v["continuous"] = s.isContinuous();
    v["thumb"] = imageName(s.thumbImage());
    v["minTrack"] = imageName(s.minimumTrackImage());
    v["maxTrack"] = imageName(s.maximumTrackImage());
  }
  if (auto s = view.as<kit::SegmentedControl>()) v["selected"] = s.selectedSegmentIndex();
  if (auto a = view.as<kit::ActivityIndicatorView>()) v["animating"] = a.isAnimating();
  if (auto p = view.as<kit::PickerView>()) {
    v["row"] = p.selectedRowInComponent(0);
    Json titles = Json::array();
    // Component 0 only, the same component and row count that the `select` command checks its
    // index against.
    long rows = p.numberOfRowsInComponent(0);
    for (long r = 0; r < rows; ++r) titles.push_back(p.titleForRow(r, 0));
    v["titles"] = titles;
  }
  if (view.kind() == kit::ViewKind::View) {
    auto bg = view.backgroundColor();
    if (bg) {
      char hex[16];
      // Scales 0..1 to 0..255, adding a half so that the cast rounds: 0.5 gives 128, printed as
      // 80. Within that range the text takes 10 bytes with its terminator.
      auto c = [](float x) { return static_cast<int>(x * 255.0f + 0.5f); };
      std::snprintf(hex, sizeof hex, "#%02x%02x%02x%02x", c(bg->r), c(bg->g), c(bg->b), c(bg->a));
      v["background"] = hex;
    } else {
      v["background"] = nullptr;
    }
  }
  return v;
}

Json dumpState(const ViewController& vc, kit::Platform& platform) {
  Json d = Json::object();
  Json stack = Json::array();
  Json top = nullptr;
  // Looks at direct subviews only. Each panel overwrites "top", so it ends as the last one in
  // subview order, or null with no panel.
  for (const auto& v : vc.view().subviews()) {
    if (!v.node()->isPanel) continue;
    stack.push_back(v.name());
    top = v.name();
  }
  d["top"] = top;
  d["stack"] = stack;

  Json alerts = Json::array();
  for (const auto& a : platform.alerts().alerts())
    alerts.push_back({{"tag", a.tag()}, {"title", a.title()}, {"buttons", a.buttons()}});
  d["alerts"] = alerts;

  auto modal = platform.presentedController();
  d["modal"] = modal ? Json(modal->modalKind()) : Json(nullptr);

  Json views = Json::object();
  for (const auto& [name, view] : vc.interface().outlets) views[name] = describeView(view);
  d["views"] = views;

  if (vc.audioPlayer)
    d["player"] = {{"file", vc.audioPlayer.fileName()}, {"loops", vc.audioPlayer.numberOfLoops()}, {"playing", vc.audioPlayer.isPlaying()}};
  else
    d["player"] = nullptr;

  d["flags"] = {{"pr", flag(vc.pr)}, {"check", flag(vc.check)}, {"checkS", flag(vc.checkS)}};

  Json pending = Json::array();
  // Rounds to whole thousandths after dividing by 1e6, then divides by 1e3: a count of 1234567890
  // prints as 1.235.
  for (const auto& p : platform.runLoop().pending())
    pending.push_back({{"op", p.op}, {"at", std::round(static_cast<double>(p.at.count()) / 1e6) / 1e3}});
  d["timers"] = {{"vibr", vc.vibr.isValid()}, {"clock", vc.clock.isValid()}, {"pending", pending}};

  d["proximity"] = {{"monitoring", platform.device().isProximityMonitoringEnabled()},
                    {"state", platform.device().proximityState() ? "near" : "far"}};

  // The banner is held in its own member, which is why `where` also falls back to it when the
  // outlet lookup finds nothing.
  if (vc.bannerView_) {
    auto f = vc.bannerView_.frame();
    d["banner"] = {{"frame", {f.origin.x, f.origin.y, f.size.width, f.size.height}},
                   {"adUnitID", vc.bannerView_.adUnitID()},
                   {"requests", vc.bannerView_.requestsLoaded()}};
  } else {
    d["banner"] = nullptr;
  }

  Json defaults = Json::object();
  // The test is for presence, so a stored 0 still prints as 0. Any other value shows only its size
  // in bytes, not its content.
  for (const auto& [key, value] : platform.defaults().summaries())
    defaults[key] = value.integer ? Json(*value.integer) : Json{{"bytes", value.bytes}};
  d["defaults"] = defaults;
  return d;
}

}  // namespace headless
