#include "PeoplePicker.h"

#include "Log.h"
#include "Platform.h"
#include "SheetLayout.h"

namespace kit {

PeoplePickerNavigationController::PeoplePickerNavigationController() {
  const auto& desktop = Platform::current().desktopAddressBook();
  // A file that cannot be read (told already) offers nobody.
  AddressBookContents book =
      desktop ? *desktop : loadAddressBook(Platform::current().config().contacts).value_or(AddressBookContents{});
  m_people = std::move(book.people);
  m_skipped = book.skippedCards;
  if (m_skipped > 0) logNotice(std::to_string(m_skipped) + " contact cards could not be read");
}

void PeoplePickerNavigationController::offer(const AddressBookContents& book) {
  m_people = book.people;
  m_skipped = book.skippedCards;
  setNeedsDisplay();  // the sheet on the screen lists the old people until it is drawn again
}

bool PeoplePickerNavigationController::selectPerson(std::size_t index) {
  if (index >= m_people.size()) return false;
  // The delegate usually dismisses us from inside the callback: stay alive until it returns.
  const auto keepAlive = weak_from_this().lock();
  const Person person = m_people[index];
  if (m_delegate) m_delegate->peoplePickerNavigationController_shouldContinueAfterSelectingPerson(*this, person);
  return true;
}

void PeoplePickerNavigationController::cancel() {
  const auto keepAlive = weak_from_this().lock();
  if (ViewControllerBase* parent = parentViewController()) parent->dismissModalViewControllerAnimated(true);
}

}  // namespace kit

namespace kit {

float PeoplePickerNavigationController::contentHeight() const { return sheet::peopleContentHeight(m_people); }

void PeoplePickerNavigationController::tapList(Point p, float scroll) {
  if (auto i = sheet::personAt(m_people, p, scroll)) selectPerson(*i);
}

}  // namespace kit
