#pragma once
// A wheel of rows. It asks its data source how many components and rows it has and its delegate for
// each row's title; a user's choice is reported to the delegate, a selection made by code is not.
#include <string>
#include <vector>

#include "View.h"

namespace kit {

class PickerView;

class PickerViewDataSource {
 public:
  virtual ~PickerViewDataSource() = default;
  virtual long numberOfComponentsInPickerView(PickerView& pickerView) = 0;
  virtual long pickerView_numberOfRowsInComponent(PickerView& pickerView, long component) = 0;
};

class PickerViewDelegate {
 public:
  virtual ~PickerViewDelegate() = default;
  virtual std::string pickerView_titleForRow_forComponent(PickerView& pickerView, long row, long component) = 0;
  virtual void pickerView_didSelectRow_inComponent(PickerView& pickerView, long row, long component) = 0;
};

struct PickerViewNode : ViewNode {
  [[nodiscard]] ViewKind kind() const override { return ViewKind::PickerView; }
  // Not owned: the controller that the interface file names, which outlives its views.
  PickerViewDataSource* dataSource = nullptr;
  PickerViewDelegate* delegate = nullptr;
  std::vector<long> selectedRows;  // per component
};

class PickerView : public ViewOf<PickerViewNode, ViewKind::PickerView> {
 public:
  using ViewOf::ViewOf;
  static PickerView make(Rect frame);
  void setDataSource(PickerViewDataSource* source);
  void setDelegate(PickerViewDelegate* delegate);

  [[nodiscard]] long numberOfComponents();
  [[nodiscard]] long numberOfRowsInComponent(long component);
  [[nodiscard]] std::string titleForRow(long row, long component);
  [[nodiscard]] long selectedRowInComponent(long component) const;
  // From code: moves the wheel without telling the delegate.
  void selectRow(long row, long component, bool animated);
  // A user's flick settles on `row`: moves the wheel and tells the delegate.
  void userSettled(long row, long component);
};

}  // namespace kit
