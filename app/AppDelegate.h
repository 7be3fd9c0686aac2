// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Creates the window and the main controller at launch. The application does nothing when it goes to
// the background, comes back or ends: timers, sounds and panels are left as they are.
#include <memory>

#include "app/ViewController.h"
#include "platform/toolkit/View.h"

class AppDelegate {
 public:
  // Builds the window and the controller from the interface file and shows them (which runs viewDidLoad).
  // Throws kit::BadResultAccess for a bad interface file.
  bool application_didFinishLaunchingWithOptions();
  void applicationWillResignActive() {}
  void applicationDidEnterBackground() {}
  void applicationWillEnterForeground() {}
  void applicationDidBecomeActive() {}
  void applicationWillTerminate() {}

  [[nodiscard]] const kit::View& window() const { return m_window; }
  [[nodiscard]] const std::shared_ptr<ViewController>& viewController() const { return m_viewController; }

 private:
  kit::View m_window;
  std::shared_ptr<ViewController> m_viewController;
};
