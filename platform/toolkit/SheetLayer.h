// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A presented controller as a view of the window's top layer: a picker sheet (a navigation bar with
// Cancel, a list below it that scrolls) or any other controller's own view, over the whole screen. It is
// opaque and takes every touch: Cancel closes it as the picker's own cancel does, a tap on the list picks,
// a finger or the scroll wheel moves the list.
#include <memory>

#include "platform/toolkit/Scroller.h"
#include "platform/toolkit/View.h"
#include "platform/toolkit/ViewControllerBase.h"

namespace kit {

class PickerSheet;

struct SheetLayerNode : ViewNode {
  [[nodiscard]] ViewKind kind() const override { return ViewKind::Sheet; }
  [[nodiscard]] bool handlesTouches() const override { return true; }
  bool touchBegan(const Touch& touch) override;
  void touchMoved(const Touch& touch) override;
  void touchEnded(const Touch& touch) override;
  void touchCancelled(double time) override;
  bool wheelScrolled(float notches, double time) override;
  bool step(double time) override;
  [[nodiscard]] bool movesAfterRelease() const override { return true; }
  void finishMotion() override;
  [[nodiscard]] std::optional<double> nextChangeOnItsOwn(double now) const override;

  // The picker it shows, or null for another kind of controller.
  [[nodiscard]] std::shared_ptr<PickerSheet> picker() const;
  // Closes it as its Cancel does.
  void close();
  // The list's range, for the list as long as it is now (an address book still being read grows).
  void fitRange();

  std::weak_ptr<ViewControllerBase> controller;  // held by the controller that presented it
  Scroller list;

 private:
  enum class Part { None, Cancel, List };
  Part m_part = Part::None;
};

class SheetLayer : public ViewOf<SheetLayerNode, ViewKind::Sheet> {
 public:
  using ViewOf::ViewOf;
  // A view of `controller` over a screen of `size` points.
  static SheetLayer make(const std::shared_ptr<ViewControllerBase>& controller, Size size);

  [[nodiscard]] std::shared_ptr<ViewControllerBase> controller() const {
    return n() ? n()->controller.lock() : nullptr;
  }
  // How far the list is scrolled, in points.
  [[nodiscard]] float scroll() const { return n() ? n()->list.position() : 0; }
  // Puts the list at `position` at once (a test's or a benchmark's frame of a scrolled list).
  void scrollTo(float position) const;
  [[nodiscard]] bool moving() const { return n() && n()->list.moving(); }
  // Closes it as its Cancel does.
  void close() const {
    if (n()) n()->close();
  }
};

}  // namespace kit
