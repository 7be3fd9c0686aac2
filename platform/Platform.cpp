/*
 * Registers one process-wide platform and hands it out through current(). The constructor
 * registers the object and the destructor unregisters it, so one must be alive before current() is
 * called. The configured paths feed the resource bundle at construction and the defaults store on
 * first use.
 */
#include "Platform.h"

#include "UserDirs.h"

#include <cstdlib>
#include <stdexcept>

#include "AddressBook.h"
#include "PeoplePicker.h"
#include "PhotoAlbum.h"
#include "UserDefaults.h"
#include "ViewControllerBase.h"

namespace kit {
namespace {
Platform* g_current = nullptr;  // the process's one platform; see the header
}

PlatformConfig withDefaults(PlatformConfig config) {
  if (config.resources.empty()) config.resources = Bundle::defaultResourceDirectory();
  if (config.defaults.empty()) config.defaults = defaultDefaultsPath();
  if (config.contacts.empty()) config.contacts = defaultContactsPath();
  if (config.photos.empty()) config.photos = defaultPhotosFolder();
  return config;
}

Platform::Platform(PlatformConfig config, Clock& clock, Observer& observer, AudioOutput& audio, URLOpener& urls)
    : m_config(std::move(config)),
      m_observer(&observer),
      m_audio(audio),
      m_urls(urls),
      m_runLoop(clock),
      m_bundle(m_config.resources) {
  // Throwing here means this object's destructor never runs, so the platform already registered
  // stays current.
  if (g_current) throw std::logic_error("a platform is already running in this process");
  g_current = this;
}

Platform::~Platform() {
  silence();
  m_alerts.clear();
  m_root.reset();
  // Cleared last, so current() still answers while the alerts and the root controller are
  // released.
  g_current = nullptr;
}

Platform& Platform::current() {
  if (!g_current) throw std::logic_error("no platform is running");
  return *g_current;
}

bool Platform::exists() { return g_current != nullptr; }

UserDefaults& Platform::defaults() {
  if (!m_defaults) m_defaults = std::make_unique<UserDefaults>(m_config.defaults);
  return *m_defaults;
}

std::shared_ptr<ViewControllerBase> Platform::presentedController() const {
  return m_root ? m_root->modalViewController() : nullptr;
}

void Platform::setDesktopAddressBook(AddressBookContents book) {
  m_desktopBook = std::move(book);
  // The cast gives null when nothing is presented or another kind of controller is; the book is
  // then just kept.
  if (auto picker = std::dynamic_pointer_cast<PeoplePickerNavigationController>(presentedController()))
    picker->offer(*m_desktopBook);
}

void Platform::silence() { m_observer = &m_silent; }

}  // namespace kit
