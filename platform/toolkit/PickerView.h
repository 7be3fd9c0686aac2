// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A wheel of rows. It asks its data source how many components and rows it has and its delegate for
// each row's title; a user's choice is reported to the delegate, a selection made by code is not.
#include <optional>
#include <string>
#include <vector>

#include "platform/toolkit/Scroller.h"
#include "platform/toolkit/View.h"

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

  // --- Geometry, in the picker's own coordinates -------------------------------------------------------
  static constexpr float kRowHeight = 44;
  // A picker with a background colour of its own is drawn flat, its wheels side by side across the whole
  // frame; one without is a metal body with the wheels inset and 6 points apart.
  [[nodiscard]] bool isFlat() const { return backgroundColor.has_value(); }
  [[nodiscard]] Rect wheelFrame(long component, long components) const;
  [[nodiscard]] long componentAt(float x, long components) const;
  // The selection band across the wheels.
  [[nodiscard]] Rect selectionBand() const;
  // The rows lie on a cylinder of this radius: a row `d` points from the band shows at R sin(d / R).
  [[nodiscard]] float wheelRadius(long components) const;
  // The offset (points from row 0) that puts `row` under the band, and the row under it at `offset`.
  [[nodiscard]] static float offsetForRow(long row);
  [[nodiscard]] static long rowAtOffset(float offset, long rowCount);

  // --- A wheel under a finger, or coasting after one --------------------------------------------------
  struct Turning {
    long component = 0;
    Scroller scroller;
    bool report = false;  // the user moved it: tell the delegate where it settles
    float notches = 0;    // scroll-wheel notches not yet turned into a row
  };
  std::optional<Turning> turning;
  // How far the wheel of `component` is turned: where the finger has it, or its selected row.
  [[nodiscard]] float wheelOffset(long component) const;

  [[nodiscard]] bool handlesTouches() const override { return true; }
  [[nodiscard]] bool movesAfterRelease() const override { return true; }
  // A drag turns the wheel under the finger and a release flicks it on; a tap on a row above or below
  // the band turns that row into the band. Where it comes to rest is reported to the delegate.
  bool touchBegan(const Touch& touch) override;
  void touchMoved(const Touch& touch) override;
  void touchEnded(const Touch& touch) override;
  void touchCancelled(double time) override;
  bool wheelScrolled(float notches, double time) override;
  bool step(double time) override;
  // Coasting after a flick, it changes every frame.
  [[nodiscard]] std::optional<double> nextChangeOnItsOwn(double now) const override;
  void finishMotion() override;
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
  // The selection band, in the picker's own coordinates.
  [[nodiscard]] Rect selectionBand() const { return m_node ? n()->selectionBand() : Rect{}; }
  // From code: moves the wheel without telling the delegate.
  void selectRow(long row, long component, bool animated);
  // A user's flick settles on `row`: moves the wheel and tells the delegate.
  void userSettled(long row, long component);
  // The scroll wheel over the picker: `notches` towards the user move on to later rows of the first wheel.
  void userScrolled(float notches, double time);

 private:
  friend struct PickerViewNode;
  // Takes hold of the wheel of `component`, carrying on from where it is if it is already turning.
  void beginTurning(long component);
  // The wheel comes to rest on the row it was heading for, and tells the delegate if the user moved it.
  void settle();
  [[nodiscard]] long rows(long component);
};

}  // namespace kit
