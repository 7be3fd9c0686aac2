// SPDX-License-Identifier: GPL-3.0-or-later
// A picker wheel on its own: a drag turns it under the finger, a release lets it coast (it changes by
// itself every frame while the router steps it) and settle on a row, which its delegate hears; a row
// selected from code tells the delegate nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/toolkit/PickerView.h"
#include "tests/unit/toolkit/ToolkitFixture.h"

namespace {

using PickerViewTest = toolkit_test::Toolkit;

struct Rows final : kit::PickerViewDataSource, kit::PickerViewDelegate {
  long numberOfComponentsInPickerView(kit::PickerView&) override { return 1; }
  long pickerView_numberOfRowsInComponent(kit::PickerView&, long) override { return 30; }
  std::string pickerView_titleForRow_forComponent(kit::PickerView&, long row, long) override { return std::to_string(row); }
  void pickerView_didSelectRow_inComponent(kit::PickerView&, long row, long) override { selected.push_back(row); }
  std::vector<long> selected;
};

TEST_F(PickerViewTest, ADragTurnsItAndItSettlesOnARow) {
  Rows rows;
  kit::PickerView picker = show(kit::PickerView::make(kit::makeRect(0, 100, 320, 216)));
  picker.setDataSource(&rows);
  picker.setDelegate(&rows);
  picker.selectRow(10, 0, false);
  EXPECT_TRUE(rows.selected.empty()) << "from code: the delegate hears nothing";
  const auto& node = static_cast<const kit::PickerViewNode&>(*picker.node());

  // Three rows up under the finger, held still before it lifts: no flick, it settles on row 13.
  const float row = kit::PickerViewNode::kRowHeight;
  drag({160, 250}, {160, 250 - 3 * row}, 0.5);
  while (node.nextChangeOnItsOwn(now)) {
    now += 1.0 / 60;
    router.tick(now);
  }
  ASSERT_EQ(rows.selected.size(), 1u);
  EXPECT_EQ(rows.selected[0], 13);
  EXPECT_EQ(picker.selectedRowInComponent(0), 13);

  // A flick: it coasts on by itself after the finger lifts, and stops once settled.
  router.press({160, 250}, now);
  router.move({160, 200}, now + 0.02);
  router.move({160, 150}, now + 0.04);
  router.release({160, 150}, now + 0.05);
  now += 0.05;
  EXPECT_TRUE(node.nextChangeOnItsOwn(now)) << "coasting";
  EXPECT_EQ(*node.nextChangeOnItsOwn(now), now) << "it changes every frame";
  router.finishMotion();
  EXPECT_FALSE(node.nextChangeOnItsOwn(now));
  EXPECT_EQ(rows.selected.size(), 2u);
  EXPECT_GT(rows.selected[1], 13) << "flicked on to a later row";
}

}  // namespace
