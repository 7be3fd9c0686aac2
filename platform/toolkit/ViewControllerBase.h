// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The base of every controller: its root view, the appearance callbacks, and modal presentation of
// another controller (a picker) over it. A presented controller takes the screen until dismissed.
#include <memory>
#include <string>

#include "platform/toolkit/View.h"

namespace kit {

class ViewControllerBase : public std::enable_shared_from_this<ViewControllerBase> {
 public:
  virtual ~ViewControllerBase() = default;

  [[nodiscard]] View view() const { return m_view; }
  void setView(View view) { m_view = std::move(view); }

  virtual void viewDidLoad() {}
  virtual void viewWillAppear(bool animated) { (void)animated; }
  virtual void viewDidAppear(bool animated) { (void)animated; }
  virtual void viewWillDisappear(bool animated) { (void)animated; }
  virtual void viewDidDisappear(bool animated) { (void)animated; }
  virtual void viewDidUnload() {}
  virtual void didReceiveMemoryWarning() {}
  // The screen took another size: the window and the root view take it, and the root view's subviews
  // follow by their autoresizing rules. A controller with views not on the screen lays them out too.
  virtual void viewWillTransitionToSize(Size size);
  // A bar of the system's now covers `inset` points of the screen's top (Platform::topInset).
  virtual void topInsetDidChange(float inset) { (void)inset; }

  // The picker kind for the trace ("people", "photos"); empty for a plain controller.
  [[nodiscard]] virtual std::string modalKind() const { return {}; }

  void presentModalViewController(std::shared_ptr<ViewControllerBase> controller, bool animated);
  // Closes the controller this one presents; sent to a presented one, it is passed to its presenter
  // (as the platform does). Does nothing when nothing is presented.
  void dismissModalViewControllerAnimated(bool animated);
  [[nodiscard]] std::shared_ptr<ViewControllerBase> modalViewController() const { return m_presented; }
  // For a presented controller, the one that presents it; null otherwise.
  [[nodiscard]] ViewControllerBase* parentViewController() const { return m_presenter; }

 private:
  View m_view;
  std::shared_ptr<ViewControllerBase> m_presented;
  ViewControllerBase* m_presenter = nullptr;  // not owned: it owns us while we are presented
};

}  // namespace kit
