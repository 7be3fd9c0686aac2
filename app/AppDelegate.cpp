// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/AppDelegate.h"

#include "platform/toolkit/Platform.h"
#include "platform/toolkit/Screen.h"

bool AppDelegate::application_didFinishLaunchingWithOptions() {
  m_window = kit::View::make(kit::screenBounds());  // the main screen's bounds
  m_viewController = ViewController::initWithNibName("ViewController");
  kit::Platform::current().setRootViewController(m_viewController);
  // Making the window key and visible loads the controller's view into it.
  m_window.addSubview(m_viewController->view());
  m_viewController->viewDidLoad();
  m_viewController->viewWillAppear(false);
  m_viewController->viewDidAppear(false);
  return true;
}
