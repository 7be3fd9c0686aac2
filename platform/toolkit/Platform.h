// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The toolkit's whole platform for one launch: the services every library reaches (platform/core/Services.h,
// where the global is) and what only the toolkit knows: the alert queue, the device, named
// notifications, the pickers' sources, the root controller and the pictures prepared ahead.
#include <filesystem>
#include <optional>
#include <memory>

#include "platform/core/Services.h"
#include "platform/toolkit/AlertView.h"
#include "platform/toolkit/Device.h"
#include "platform/toolkit/ImagePreparation.h"
#include "platform/toolkit/NotificationCenter.h"
#include "platform/people/AddressBook.h"
#include "platform/toolkit/URLOpener.h"
#include "platform/core/MainQueue.h"
#include "platform/people/AddressBookSource.h"
#include "platform/people/PeopleBook.h"
#include "platform/toolkit/PhotoLibrary.h"
#include "platform/toolkit/Screen.h"
#include "platform/toolkit/TopLayer.h"

namespace kit {

class ViewControllerBase;

class Platform final : public Services {
 public:
  Platform(PlatformConfig config, Clock& clock, Observer& observer, AudioOutput& audio, URLOpener& urls);
  ~Platform() override;
  Platform(const Platform&) = delete;
  Platform& operator=(const Platform&) = delete;

  // Every services object is a platform: Services' constructor is only this class's to call.
  static Platform& current() { return static_cast<Platform&>(Services::current()); }

  AlertCenter& alerts() { return m_alerts; }
  UserDefaults& defaults() override;
  URLOpener& urlOpener() { return m_urls; }
  Device& device() { return m_device; }
  NotificationCenter& notifications() { return m_notifications; }
  // Pictures decoded ahead of the screen that shows them (its thread ends before the rest of the platform).
  ImagePreparation& imagePreparation() { return m_images; }

  // The window's root controller, over which pickers are presented.
  void setRootViewController(std::shared_ptr<ViewControllerBase> controller) { m_root = std::move(controller); }
  [[nodiscard]] const std::shared_ptr<ViewControllerBase>& rootViewController() const { return m_root; }
  // The controller presented over the root one, if any.
  [[nodiscard]] std::shared_ptr<ViewControllerBase> presentedController() const;
  // The window's top layer: the presented controller's sheet and the front alert, as views.
  [[nodiscard]] TopLayer& topLayer() { return m_topLayer; }
  // Brings the top layer in line with the alerts and the presented controller (a controller presented or
  // dismissed calls it; the alert queue calls it itself).
  void showTopLayer();

  // What the toolkit's threads hand to the main thread; a host that drains it sets its wake.
  MainQueue& mainQueue() { return m_mainQueue; }
  // The address book the people picker lists (the vCard file, or the desktop's).
  AddressBookSource& addressBook() { return m_addressBook; }
  // The album the photo picker shows.
  PhotoLibrary& photoLibrary() { return m_photoLibrary; }
  // The desktop's address book, once a host has read it (off the main thread): the people picker lists
  // it instead of the vCard file, an open one at once.
  void setDesktopAddressBook(PeopleBook book);
  void setDesktopAddressBook(const AddressBookContents& book);

  // The screen in points: the app's root view is as large. A new size (a window resized, a phone turned)
  // lays the root controller's views out for it.
  [[nodiscard]] Size screenSize() const { return m_screen; }
  void setScreenSize(Size size);
  // How much of the screen's top a bar of the system's covers (the status bar, where ours shows), points:
  // the views pinned to the top lie below it.
  [[nodiscard]] float topInset() const { return m_topInset; }
  void setTopInset(float inset);

  // The screen is being drawn (kit::DrawingScope): no view may ask to be drawn again meanwhile.
  void setDrawing(bool drawing) { m_drawing = drawing; }
  [[nodiscard]] bool drawing() const { return m_drawing; }

 private:
  Size m_screen = config().screen;
  float m_topInset = 0;
  MainQueue m_mainQueue;
  URLOpener& m_urls;
  AlertCenter m_alerts;
  TopLayer m_topLayer;
  Device m_device;
  NotificationCenter m_notifications;
  std::unique_ptr<UserDefaults> m_defaults;
  std::shared_ptr<ViewControllerBase> m_root;
  AddressBookSource m_addressBook{m_mainQueue, config().contacts};
  PhotoLibrary m_photoLibrary{m_mainQueue, config().photos, config().cache};
  bool m_drawing = false;
  ImagePreparation m_images;  // last: its thread is stopped and joined first
};

}  // namespace kit
