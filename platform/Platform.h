#pragma once
// The process-wide services of the toolkit, installed by a host for the life of one launch: the run
// loop, the alert queue, the stores and pickers' sources, the device, and the host's outputs.
// The platform is global by nature (one main run loop a process), so this is the one global of ours.
#include <filesystem>
#include <optional>
#include <memory>

#include "AlertView.h"
#include "AudioOutput.h"
#include "Bundle.h"
#include "Clock.h"
#include "Device.h"
#include "ImagePreparation.h"
#include "NotificationCenter.h"
#include "AddressBook.h"
#include "Observer.h"
#include "RunLoop.h"
#include "URLOpener.h"

namespace kit {

class UserDefaults;
class ViewControllerBase;

struct PlatformConfig {
  std::filesystem::path resources;  // the resource folder
  std::filesystem::path defaults;   // the user-defaults store
  std::filesystem::path contacts;   // the vCard file of the address book
  std::filesystem::path photos;     // the saved-photos album folder
};

// Fills the paths that were not given with their defaults (XDG folders, the resource folder beside the binary).
PlatformConfig withDefaults(PlatformConfig config);

class Platform {
 public:
  Platform(PlatformConfig config, Clock& clock, Observer& observer, AudioOutput& audio, URLOpener& urls);
  ~Platform();
  Platform(const Platform&) = delete;
  Platform& operator=(const Platform&) = delete;

  static Platform& current();
  static bool exists();

  [[nodiscard]] const PlatformConfig& config() const { return m_config; }
  RunLoop& runLoop() { return m_runLoop; }
  Observer& observer() { return *m_observer; }
  AlertCenter& alerts() { return m_alerts; }
  UserDefaults& defaults();
  Bundle& bundle() { return m_bundle; }
  AudioOutput& audio() { return m_audio; }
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

  // The desktop's address book, once a host has read it (off the main thread): the people picker lists
  // it instead of the vCard file, an open one at once.
  void setDesktopAddressBook(AddressBookContents book);
  [[nodiscard]] const std::optional<AddressBookContents>& desktopAddressBook() const { return m_desktopBook; }

  // From now on nothing more is reported to the host (the process is ending).
  void silence();

 private:
  PlatformConfig m_config;
  std::optional<AddressBookContents> m_desktopBook;
  Observer* m_observer;
  Observer m_silent;
  AudioOutput& m_audio;
  URLOpener& m_urls;
  RunLoop m_runLoop;
  AlertCenter m_alerts;
  Bundle m_bundle;
  Device m_device;
  NotificationCenter m_notifications;
  std::unique_ptr<UserDefaults> m_defaults;
  std::shared_ptr<ViewControllerBase> m_root;
  ImagePreparation m_images;  // last: its thread is stopped and joined first
};

}  // namespace kit
