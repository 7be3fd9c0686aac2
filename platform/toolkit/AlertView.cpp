// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/toolkit/AlertView.h"

#include "platform/toolkit/Platform.h"
#include "platform/toolkit/View.h"

namespace kit {

// Builds alerts and queues them, the front one being the one that can be answered. Showing an
// alert queues it and tells the observer; answering takes it off, then tells the observer and its
// delegate. A cancel title, when given, becomes button 0.
AlertView AlertView::initWithTitle(std::string title, std::string message, AlertViewDelegate* delegate,
                                   std::string cancelButtonTitle) {
  AlertView a;
  a.m_state = std::make_shared<AlertState>();
  a.m_state->title = std::move(title);
  a.m_state->message = std::move(message);
  a.m_state->delegate = delegate;
  if (!cancelButtonTitle.empty()) {
    a.m_state->buttons.push_back(std::move(cancelButtonTitle));
    a.m_state->hasCancel = true;
  }
  return a;
}

long AlertView::addButtonWithTitle(std::string title) {
  if (!m_state) return -1;
  m_state->buttons.push_back(std::move(title));
  // The index its delegate gets when this button is pressed: 1 for the first one added after a
  // cancel button, 0 without one.
  return static_cast<long>(m_state->buttons.size()) - 1;
}

void AlertView::setTag(long tag) {
  if (m_state) m_state->tag = tag;
}

void AlertView::show() {
  if (!m_state) return;
  Platform& p = Platform::current();
  p.alerts().enqueue(*this);
  p.observer().alertShown(*this);
  setNeedsDisplay();
}

void AlertCenter::enqueue(const AlertView& alert) {
  for (const auto& a : m_queue)
    if (a == alert) return;  // an alert already up is not shown twice
  m_queue.push_back(alert);
  changed();
}

void AlertCenter::clear() {
  // Alerts dropped here are not answered: no delegate is called.
  m_queue.clear();
  changed();
}

bool AlertCenter::answer(long index) {
  if (m_queue.empty()) return false;
  AlertView alert = m_queue.front();  // kept alive across its delegate's call
  if (index < 0 || index >= static_cast<long>(alert.buttons().size())) return false;
  // Taken off before the delegate runs, so the delegate may show the same alert again without
  // enqueue finding it still queued.
  m_queue.pop_front();
  setNeedsDisplay();
  changed();
  // The observer hears first, so an alert the delegate shows is reported after this answer.
  if (Platform::exists()) Platform::current().observer().alertAnswered(alert, index);
  if (alert.m_state->delegate) alert.m_state->delegate->alertView_clickedButtonAtIndex(alert, index);
  return true;
}

}  // namespace kit
