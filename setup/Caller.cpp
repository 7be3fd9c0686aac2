// The caller: a typed name, or the first and last names of a contact picked from the address book.
#include "app/ViewController.h"
#include "platform/Device.h"
#include "platform/NotificationCenter.h"

void ViewController::Next1(Control*) {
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
  if (const std::string name = person.displayName(); !name.empty()) ui.Text.setText(name);

  kit::Device::currentDevice().setProximityMonitoringEnabled(true);
  // One registration however many contacts are picked, so each change is handled once.
  auto& center = kit::NotificationCenter::defaultCenter();
  center.removeObserver(this);
  center.addObserver(this, [this] { proximityStateDidChange(); }, kit::kDeviceProximityStateDidChangeNotification);
}

void ViewController::proximityStateDidChange() {
  // The platform darkens the screen while the phone is held to the ear; the call screens need do nothing.
}

void ViewController::cancel() { dismissModalViewControllerAnimated(true); }
