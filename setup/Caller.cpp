// SPDX-License-Identifier: GPL-3.0-or-later
// The caller: a typed name, or the first and last names of a contact picked from the address book.
#include "app/ViewController.h"
#include "platform/core/Log.h"
#include "platform/people/NumberOrigin.h"
#include "platform/toolkit/Device.h"
#include "platform/toolkit/NotificationCenter.h"

void ViewController::Next1(Control*) {
  // Leaving the ringtone list (its Done) leaves no preview playing behind it.
  stopPreview();
  if (!ui.Text.text().empty()) {
    show(ui.next1);
    return;
  }
  kit::AlertView::initWithTitle("please enter the Phone number or the Contact name", "this is required", nullptr, "OK").show();
}

void ViewController::AddContact(Control*) {
  auto picker = std::make_shared<kit::PeoplePickerNavigationController>();
  picker->setPeoplePickerDelegate(this);
  presentModalViewController(picker, true);
}

bool ViewController::peoplePickerNavigationController_shouldContinueAfterSelectingPerson(
    kit::PeoplePickerNavigationController&, const kit::Person& person) {
  displayPerson(person);
  dismissModalViewControllerAnimated(true);
  return false;
}

void ViewController::displayPerson(const kit::Person& person) {
  // "First Last" (family name first for Han, Hangul and Kana names); with one name only that name, never
  // a stray space; with neither, the card's formatted name, its organisation or its first number. A card
  // that gives none of them leaves the field as the user left it.
  if (const std::string name = person.displayName(); !name.empty()) {
    ui.Text.setText(name);
    m_pickedName = name;
    m_pickedLabel = person.phoneLabel;
  }

  kit::Device::currentDevice().setProximityMonitoringEnabled(true);
  // One registration however many contacts are picked, so each change is handled once.
  auto& center = kit::NotificationCenter::defaultCenter();
  center.removeObserver(this);
  center.addObserver(this, [this] { proximityStateDidChange(); }, kit::kDeviceProximityStateDidChangeNotification);
}

std::string ViewController::callerLabel(const std::string& caller) {
  // A name of spaces only is no name: a phone shows nothing under a caller it cannot name.
  if (caller.find_first_not_of(' ') == std::string::npos) return {};
  if (caller == m_pickedName) return m_pickedLabel.empty() ? "mobile" : m_pickedLabel;
  if (!kit::looksLikePhoneNumber(caller)) return "mobile";
  // Typed as it stays on the screen; under it, the city or country it comes from.
  const auto origin = kit::numberOrigin(caller, kit::environmentPhoneLocale());
  if (origin) return *origin;
  if (!m_toldNumbersMissing) {
    m_toldNumbersMissing = true;
    /* TRANSLATORS: %s says what is missing (a library's words); "mobile" is the label shown, kept in English. */
    kit::logNotice(kit::Message("%s: a typed number is labelled \"mobile\"", origin.error().message));
  }
  return "mobile";
}

void ViewController::proximityStateDidChange() {
  // The platform darkens the screen while the phone is held to the ear; the call screens need do nothing.
}

void ViewController::cancel() { dismissModalViewControllerAnimated(true); }
