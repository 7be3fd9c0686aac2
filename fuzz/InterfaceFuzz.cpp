// SPDX-License-Identifier: GPL-3.0-or-later
// The interface-file loader on arbitrary text: it builds the views or refuses the file with an
// Error naming the file, a line and a column; nothing else may come out of it.
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/FuzzSupport.h"
#include "platform/toolkit/Interface.h"

namespace {

// The controller's outlet fields and operations, as the app offers them to its interface file. Every outlet
// takes any view, so that the loader goes as deep into a mutated file as it can.
const char* const kOutlets[] = {
    "CHOOSE", "next1", "LABELSL", "ANSWER", "DECLINE", "BG", "BG2", "SLIDE", "SLIDER", "Out", "In", "Ring",
    "Menu", "IN", "answer", "CUSTOM", "Slider", "TIME", "Minute", "picker", "picker2", "Name", "Name2", "TIMER",
    "AlertUser", "Exit", "Review2", "Review1", "alertUser", "pickerView", "pickerSolution", "Text", "speakers",
    "mute",
};
const char* const kActions[] = {
    "Ring", "Menu", "incoming", "outgoing", "MPL", "Back", "keyboard", "Preview:", "ONE:", "TWO:", "THREE:",
    "FOUR:", "FIVE:", "SIX:", "SEVEN:", "EIGHT:", "Next1:", "AddContact:", "cancel", "CHBG:", "Start", "Slide",
    "slider:", "answer", "Decline", "Mute:", "Speakers:", "End", "NoAcces", "ExitCount2", "Exit",
};

struct Owner final : kit::PickerViewDataSource, kit::PickerViewDelegate {
  long numberOfComponentsInPickerView(kit::PickerView&) override { return 1; }
  long pickerView_numberOfRowsInComponent(kit::PickerView&, long) override { return 35; }
  std::string pickerView_titleForRow_forComponent(kit::PickerView&, long row, long) override { return std::to_string(row); }
  void pickerView_didSelectRow_inComponent(kit::PickerView&, long, long) override {}
};

const kit::InterfaceBindings& bindings() {
  static Owner owner;
  static const kit::InterfaceBindings b = [] {
    kit::InterfaceBindings out;
    for (const char* name : kOutlets) out.outlets[name] = [](const kit::View& v) { return static_cast<bool>(v); };
    for (const char* name : kActions) out.actions[name] = [](kit::Control*) {};
    out.dataSource = &owner;
    out.delegate = &owner;
    return out;
  }();
  return b;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static fuzzing::ScratchPlatform platform;  // pictures are looked up in the bundle (an empty one here)
  const std::string_view xml(reinterpret_cast<const char*>(data), size);
  auto ui = kit::parseInterface(xml, "ViewController.xml", bindings());
  if (ui) {
    fuzzing::expect(static_cast<bool>(ui->screen), "a loaded interface has a main screen");
    for (const char* name : kOutlets) fuzzing::expect(static_cast<bool>(ui->outlets[name]), "every outlet is filled");
  } else {
    const kit::Error& e = ui.error();
    fuzzing::expect(e.file == "ViewController.xml", "the error names the file");
    fuzzing::expect(e.line >= 1 && e.column >= 1, "the error has a line and a column");
    std::size_t lines = 1;
    for (char c : xml) lines += c == '\n';
    fuzzing::expect(static_cast<std::size_t>(e.line) <= lines, "the error's line is in the file");
    const std::string prefix = "ViewController.xml:" + std::to_string(e.line) + ":" + std::to_string(e.column) + ": ";
    fuzzing::expect(e.describe().starts_with(prefix), "the message starts with file:line:column");
  }
  return 0;
}
