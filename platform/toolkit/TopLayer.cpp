// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/toolkit/TopLayer.h"

#include "platform/toolkit/AlertView.h"
#include "platform/toolkit/Screen.h"

namespace kit {

TopLayer::TopLayer() : m_view(View::make(screenBounds())) {
  m_view.setAutoresizing(Autoresizing::fill());
  m_view.node()->name = "topLayer";
  m_view.node()->hidden = true;
  m_view.node()->isTopLayer = true;
}

// Each part is handled in two steps: a view built for something else is removed, then one is made
// if it is wanted and absent. Repeated calls with the same arguments therefore keep the existing
// views.
void TopLayer::show(AlertCenter* alerts, const std::shared_ptr<ViewControllerBase>& modal, Size screen) {
  const Rect bounds{{0, 0}, screen};
  if (!(m_view.frame() == bounds)) m_view.setFrame(bounds);

  // A null `modal` differs from the sheet's controller too, so this also takes down a sheet that
  // is no longer presented.
  if (m_sheet && m_sheet.controller() != modal) {
    m_sheet.removeFromSuperview();
    m_sheet = SheetLayer();
  }
  if (modal && !m_sheet) {
    m_sheet = SheetLayer::make(modal, screen);
    m_view.addSubview(m_sheet);
  }

  const AlertView front = alerts && !alerts->empty() ? alerts->front() : AlertView();
  if (m_alert && !(m_alert.alert() == front)) {
    m_alert.removeFromSuperview();
    m_alert = AlertLayer();
  }
  if (front && !m_alert) {
    // `front` is set only when `alerts` is not null, so the dereference holds.
    m_alert = AlertLayer::make(front, *alerts, screen);
    m_view.addSubview(m_alert);  // over the sheet
  }

  m_view.setHidden(!holdsView());
}

bool coversScreen(const ViewNode& layer, Size screen) {
  if (layer.hidden) return false;
  for (const auto& child : layer.subviews) {
    // Rounded corners or a translucent colour would let the window show through. Each child is
    // judged alone: two halves that together fill the screen do not count.
    if (!child || child->hidden || !child->backgroundColor || child->backgroundColor->a < 1 || child->look.cornerRadius > 0)
      continue;
    const Rect f = child->frame;
    if (f.minX() <= 0 && f.minY() <= 0 && f.maxX() >= screen.width && f.maxY() >= screen.height) return true;
  }
  return false;
}

}  // namespace kit
