// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/toolkit/Platform.h"

#include "platform/people/AddressBook.h"
#include "platform/toolkit/ImagePicker.h"
#include "platform/toolkit/PeoplePicker.h"
#include "platform/store/UserDefaults.h"
#include "platform/toolkit/ViewControllerBase.h"

namespace kit {

// Connects the alerts, the address book and the photo library to what is presented over the root
// controller, and passes changes of screen size and top inset on to that root. Each source's
// change callback looks up the presented controller afresh, so news goes to whichever picker is
// open at that moment.
Platform::Platform(PlatformConfig config, Clock& clock, Observer& observer, AudioOutput& audio, URLOpener& urls)
    : Services(std::move(config), clock, observer, audio), m_urls(urls) {
  // A new list (or more of it read) is shown by the people picker that is open.
  m_addressBook.setChanged([this] {
    // The cast gives null when nothing or another kind of controller is presented, and the change
    // is then passed to no one.
    if (auto picker = std::dynamic_pointer_cast<PeoplePickerNavigationController>(presentedController()))
      picker->offer(m_addressBook.book(), m_addressBook.reading(), m_addressBook.progress());
  });
  m_photoLibrary.setChanged([this] {
    if (auto picker = std::dynamic_pointer_cast<ImagePickerController>(presentedController()))
      picker->offer(m_photoLibrary.photos(), m_photoLibrary.updating());
  });
  m_alerts.setChanged([this] { showTopLayer(); });
  install();
}

void Platform::showTopLayer() { m_topLayer.show(&m_alerts, presentedController(), m_screen); }

Platform::~Platform() {
  silence();
  // The callback goes first, so that clearing the alerts cannot bring up the top layer during
  // teardown.
  m_alerts.setChanged(nullptr);
  m_alerts.clear();
  m_root.reset();
  // Taken apart as no longer current, as before: nothing below may reach a platform half gone.
  retire();
}

void Platform::setScreenSize(Size size) {
  // Written as negated comparisons so that NaN is refused along with zero and negative sizes.
  if (!(size.width > 0) || !(size.height > 0) || size == m_screen) return;
  // Stored before the root is told, so layout code that asks for screenBounds() already gets the
  // new size.
  m_screen = size;
  if (m_root) m_root->viewWillTransitionToSize(size);
  showTopLayer();
  observer().needsDisplay();
}

void Platform::setTopInset(float inset) {
  if (!(inset >= 0) || inset == m_topInset) return;
  m_topInset = inset;
  if (m_root) m_root->topInsetDidChange(inset);
  observer().needsDisplay();
}

Rect screenBounds() {
  if (!Platform::exists()) return kScreenBounds;
  return Rect{{0, 0}, Platform::current().screenSize()};
}

UserDefaults& Platform::defaults() {
  // Made on first use, then kept for the platform's lifetime.
  if (!m_defaults) m_defaults = std::make_unique<UserDefaults>(config().defaults);
  return *m_defaults;
}

std::shared_ptr<ViewControllerBase> Platform::presentedController() const {
  return m_root ? m_root->modalViewController() : nullptr;
}

void Platform::setDesktopAddressBook(PeopleBook book) { m_addressBook.setDesktopBook(std::move(book)); }

void Platform::setDesktopAddressBook(const AddressBookContents& book) {
  setDesktopAddressBook(PeopleBook::fromPeople(book.people, book.skippedCards));
}

}  // namespace kit
