// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/toolkit/PeoplePicker.h"

#include "platform/core/Log.h"
#include "platform/toolkit/Platform.h"
#include "platform/toolkit/SheetLayout.h"

namespace {

void tellSkipped(int cards) {
  /* TRANSLATORS: %s is a number of contact cards. */
  kit::logNotice(kit::Message("%s contact cards could not be read", cards));
}

}  // namespace

namespace kit {

PeoplePickerNavigationController::PeoplePickerNavigationController() {
  AddressBookSource& source = Platform::current().addressBook();
  m_people = source.open();
  m_loading = source.reading();
  m_progress = source.progress();
  if (!m_loading && m_people->skippedCards > 0) {
    m_told = true;
    tellSkipped(m_people->skippedCards);
  }
}

void PeoplePickerNavigationController::offer(std::shared_ptr<const PeopleBook> book, bool loading, float progress) {
  m_people = book ? std::move(book) : std::make_shared<const PeopleBook>();
  m_loading = loading;
  m_progress = progress;
  if (!m_loading && !m_told && m_people->skippedCards > 0) {
    m_told = true;
    tellSkipped(m_people->skippedCards);
  }
  setNeedsDisplay();  // the sheet on the screen lists the old people until it is drawn again
}

bool PeoplePickerNavigationController::selectPerson(std::size_t index) {
  if (index >= m_people->size()) return false;
  // The delegate usually dismisses us from inside the callback: stay alive until it returns.
  const auto keepAlive = weak_from_this().lock();
  const Person person = m_people->person(index);
  if (m_delegate) m_delegate->peoplePickerNavigationController_shouldContinueAfterSelectingPerson(*this, person);
  return true;
}

void PeoplePickerNavigationController::cancel() {
  const auto keepAlive = weak_from_this().lock();
  if (ViewControllerBase* parent = parentViewController()) parent->dismissModalViewControllerAnimated(true);
}

}  // namespace kit

namespace kit {

float PeoplePickerNavigationController::contentHeight() const { return sheet::peopleContentHeight(*m_people); }

void PeoplePickerNavigationController::tapList(Point p, float scroll) {
  if (auto i = sheet::personAt(*m_people, p, scroll)) selectPerson(*i);
}

}  // namespace kit
