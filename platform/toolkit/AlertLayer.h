// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The front alert as a view of the window's top layer: it covers the whole screen (the shade over the
// screen is part of it) and takes every touch; a release on the button the finger was pressed on answers
// the alert. Where the buttons lie depends on how the alert's text is set, which the touch router asks of
// the drawing (TouchRouter::alertButtonAt).
#include "platform/toolkit/AlertView.h"
#include "platform/toolkit/View.h"

namespace kit {

struct AlertLayerNode : ViewNode {
  [[nodiscard]] ViewKind kind() const override { return ViewKind::Alert; }
  [[nodiscard]] bool handlesTouches() const override { return true; }
  bool touchBegan(const Touch& touch) override;
  void touchMoved(const Touch& touch) override;
  void touchEnded(const Touch& touch) override;
  void touchCancelled(double time) override;

  AlertView alert;
  AlertCenter* center = nullptr;  // the queue it answers; not owned
  long pressed = -1;              // the button under the finger, drawn lit
  long pressedFirst = -1;         // the button the finger landed on

  void setPressed(long index);
};

class AlertLayer : public ViewOf<AlertLayerNode, ViewKind::Alert> {
 public:
  using ViewOf::ViewOf;
  // A view of `alert`, the front one of `center`, over a screen of `size` points.
  static AlertLayer make(const AlertView& alert, AlertCenter& center, Size size);

  [[nodiscard]] AlertView alert() const { return n() ? n()->alert : AlertView{}; }
  // The button drawn under a finger, or -1.
  [[nodiscard]] long pressedButton() const { return n() ? n()->pressed : -1; }
  // Lights button `index` (-1: none), as a finger on it does.
  void setPressedButton(long index) const {
    if (n()) n()->setPressed(index);
  }
};

}  // namespace kit
