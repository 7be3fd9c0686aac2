// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The interface file: the main screen, every panel and widget with its frame in points on a 320 x 480
// screen and how it follows a screen of another size (which margins stay, whether it stretches), its look, the outlet it fills, the action it sends, and the picker's data source and delegate.
// The loader refuses a file that names an unknown element, attribute, outlet or action, or leaves an
// outlet unfilled: its Error names the file, the line and the column.
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/toolkit/Control.h"
#include "platform/toolkit/PickerView.h"
#include "platform/core/Result.h"
#include "platform/toolkit/View.h"

namespace kit {

// What the owner of the file (the controller) offers it.
struct InterfaceBindings {
  // Field name → a setter that takes the view, or returns false when the view's kind does not fit the field.
  std::map<std::string, std::function<bool(const View&)>> outlets;
  // Operation name ("Start", "Next1:") → the operation.
  std::map<std::string, Action> actions;
  PickerViewDataSource* dataSource = nullptr;
  PickerViewDelegate* delegate = nullptr;
};

struct Interface {
  View screen;                          // the main screen's content, laid into the root view
  std::vector<View> screenViews;        // the main screen's own widgets, back to front
  std::vector<View> panels;             // in file order
  std::map<std::string, View> outlets;  // by field name
  std::map<std::string, View> named;    // by outlet or id
  struct Wire {
    std::string action;
    Control control;
  };
  std::vector<Wire> wiring;  // in file order

  // The first control in the file wired to `action`; empty when none is.
  [[nodiscard]] Control firstSender(const std::string& action) const;
  [[nodiscard]] View find(const std::string& name) const;
};

// A file that cannot be read gives an Error naming the file without a line.
Result<Interface> loadInterface(const std::filesystem::path& file, const InterfaceBindings& bindings);
Result<Interface> parseInterface(std::string_view xml, const std::string& fileName, const InterfaceBindings& bindings);

}  // namespace kit
