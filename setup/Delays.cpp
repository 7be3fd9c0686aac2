// SPDX-License-Identifier: GPL-3.0-or-later
// The delay picker and the delay lookup: picking a row copies its label into the delay label; starting a
// call looks the label up and writes its number of seconds into the delay value.
#include "app/ViewController.h"
#include "platform/core/Log.h"
#include "setup/DelayTable.h"

void ViewController::setUpDelayValue() { ui.pickerSolution.setText("10"); }

void ViewController::setUpDelayList() {
  ui.picker2.setText("10 sec");
  arrayColors.clear();
  for (const auto& d : kDelayTable) arrayColors.emplace_back(d.label);
  ui.pickerView.selectRow(1, 0, true);
}

long ViewController::numberOfComponentsInPickerView(kit::PickerView&) { return 1; }

long ViewController::pickerView_numberOfRowsInComponent(kit::PickerView&, long) {
  return static_cast<long>(arrayColors.size());
}

std::string ViewController::pickerView_titleForRow_forComponent(kit::PickerView&, long row, long) {
  if (row < 0 || row >= static_cast<long>(arrayColors.size())) return {};
  return arrayColors[static_cast<std::size_t>(row)];
}

void ViewController::pickerView_didSelectRow_inComponent(kit::PickerView&, long row, long) {
  if (row < 0 || row >= static_cast<long>(arrayColors.size())) return;
  ui.picker2.setText(arrayColors[static_cast<std::size_t>(row)]);
}

void ViewController::converter() {
  for (std::size_t row = 0; row < kDelayTable.size(); ++row) {
    if (ui.picker2.text() != kDelayTable[row].label) continue;
    ui.pickerSolution.setText(std::string(kDelayTable[row].value));
    if (row == 1) kit::NSLog("10 Sec was set");
  }
  if (ui.pickerSolution.text().empty()) {
    kit::AlertView::initWithTitle("System Error", "can't convert time... please contact the developer !!!", this, "OK").show();
  }
}
