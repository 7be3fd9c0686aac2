// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The address-book picker: presented over a controller, it lists the contacts; a tap on one asks its
// delegate whether to go on to the contact's details; its own cancel closes it and changes nothing else.
#include <memory>
#include <string>

#include "platform/people/AddressBook.h"
#include "platform/toolkit/PickerSheet.h"
#include "platform/people/PeopleBook.h"

namespace kit {

class PeoplePickerNavigationController;

class PeoplePickerNavigationControllerDelegate {
 public:
  virtual ~PeoplePickerNavigationControllerDelegate() = default;
  virtual bool peoplePickerNavigationController_shouldContinueAfterSelectingPerson(
      PeoplePickerNavigationController& peoplePicker, const Person& person) = 0;
};

class PeoplePickerNavigationController final : public PickerSheet {
 public:
  PeoplePickerNavigationController();
  [[nodiscard]] std::string modalKind() const override { return "people"; }
  void setPeoplePickerDelegate(PeoplePickerNavigationControllerDelegate* delegate) { m_delegate = delegate; }

  // The contacts offered: the address book as far as it is read when the picker is made, and as it
  // comes after (Platform::addressBook()).
  [[nodiscard]] const PeopleBook& people() const { return *m_people; }
  [[nodiscard]] int skippedCards() const { return m_people->skippedCards; }
  // The address book is still being read (the list shows what is ready), and how far (0 to 1).
  [[nodiscard]] bool loading() const { return m_loading; }
  [[nodiscard]] float loadingProgress() const { return m_progress; }
  // More of the address book was read, or another came (the desktop's): it lists that instead.
  void offer(std::shared_ptr<const PeopleBook> book, bool loading, float progress);
  // The user taps the contact at `index`; false when there is no such contact.
  bool selectPerson(std::size_t index);
  void cancel() override;
  [[nodiscard]] float contentHeight() const override;
  void tapList(Point p, float scroll) override;

 private:
  PeoplePickerNavigationControllerDelegate* m_delegate = nullptr;  // not owned
  std::shared_ptr<const PeopleBook> m_people;
  bool m_loading = false;
  float m_progress = 0;
  bool m_told = false;  // of the cards that could not be read
};

}  // namespace kit
