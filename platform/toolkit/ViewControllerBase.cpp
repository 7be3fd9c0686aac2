// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/toolkit/ViewControllerBase.h"

#include "platform/toolkit/Platform.h"

namespace kit {

void ViewControllerBase::viewWillTransitionToSize(Size size) {
  const Rect bounds{{0, 0}, size};
  if (View window = m_view.superview()) window.setFrame(bounds);
  m_view.setFrame(bounds);
}

void ViewControllerBase::presentModalViewController(std::shared_ptr<ViewControllerBase> controller, bool animated) {
  (void)animated;
  // One modal at a time, as the platform allows: a second request while one is up is ignored.
  if (!controller || m_presented || controller->m_presenter) return;
  controller->m_presenter = this;
  m_presented = std::move(controller);
  if (Platform::exists()) {
    Platform::current().observer().modalPresented(m_presented->modalKind());
    Platform::current().showTopLayer();
  }
  setNeedsDisplay();
}

void ViewControllerBase::dismissModalViewControllerAnimated(bool animated) {
  if (!m_presented) {
    // Sent to the presented controller itself, the request goes to the one presenting it.
    if (m_presenter) m_presenter->dismissModalViewControllerAnimated(animated);
    return;
  }
  auto closing = std::move(m_presented);  // alive until this call returns, even from its own callback
  m_presented.reset();
  closing->m_presenter = nullptr;
  if (Platform::exists()) {
    Platform::current().observer().modalDismissed(closing->modalKind());
    Platform::current().showTopLayer();
  }
  setNeedsDisplay();
}

}  // namespace kit
