#pragma once
// The address-book picker: presented over a controller, it lists the contacts; a tap on one asks its
// delegate whether to go on to the contact's details; its own cancel closes it and changes nothing else.
#include <string>
#include <vector>

#include "AddressBook.h"
#include "PickerSheet.h"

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

  // The contacts offered, loaded from the address book when the picker is made.
  [[nodiscard]] const std::vector<Person>& people() const { return m_people; }
  [[nodiscard]] int skippedCards() const { return m_skipped; }
  // The desktop's address book came while the picker was open: it lists that instead.
  void offer(const AddressBookContents& book);
  // The user taps the contact at `index`; false when there is no such contact.
  bool selectPerson(std::size_t index);
  void cancel() override;
  [[nodiscard]] float contentHeight() const override;
  void tapList(Point p, float scroll) override;

 private:
  PeoplePickerNavigationControllerDelegate* m_delegate = nullptr;  // not owned
  std::vector<Person> m_people;
  int m_skipped = 0;
};

}  // namespace kit
