// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The screen's top layer: a topmost view over the window (the app's screen) that holds what the platform
// puts in front of it, the presented controller's sheet and, over that, the front alert. They are views
// like any other, so hit-testing, damage and drawing treat them as such; the touch router's one modal rule
// is that the top layer, while it holds a view, takes every touch. Empty, the layer is hidden. It is drawn
// after the window and the status bar, never kept in the window's picture.
#include <memory>

#include "platform/toolkit/AlertLayer.h"
#include "platform/toolkit/SheetLayer.h"
#include "platform/toolkit/View.h"

namespace kit {

class AlertCenter;
class ViewControllerBase;

class TopLayer {
 public:
  TopLayer();

  // Brings the layer's views in line with what is shown: `modal`'s sheet (none when null) and the front of
  // `alerts` over it, on a screen of `screen` points. A view stays while what it shows stays.
  void show(AlertCenter* alerts, const std::shared_ptr<ViewControllerBase>& modal, Size screen);

  [[nodiscard]] const View& view() const { return m_view; }
  [[nodiscard]] bool holdsView() const { return m_alert || m_sheet; }
  // The view in front of the others, which takes the touches: the alert, else the sheet.
  [[nodiscard]] View front() const { return m_alert ? View(m_alert) : View(m_sheet); }
  [[nodiscard]] const AlertLayer& alert() const { return m_alert; }
  [[nodiscard]] const SheetLayer& sheet() const { return m_sheet; }

 private:
  View m_view;
  AlertLayer m_alert;
  SheetLayer m_sheet;
};

// Whether the shown views of the top layer `layer` cover the whole screen with opaque pixels (a sheet):
// then nothing under the layer needs drawing.
[[nodiscard]] bool coversScreen(const ViewNode& layer, Size screen);

}  // namespace kit
