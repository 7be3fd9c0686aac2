// Each widget's geometry, as its drawing, its touch handling and the tests all read it: the slider's
// thumb, the segments, the wheel's frames, band and row offsets.
#include <gtest/gtest.h>

#include "platform/PickerView.h"
#include "platform/SegmentedControl.h"
#include "platform/Slider.h"

namespace {

// Checks the numbers the widgets compute for themselves, with no app, router or clock. Each test
// makes a widget, reaches through its handle to the node that holds the geometry and compares
// positions in the widget's own coordinates. Values beyond the ends are fed in as well, to fix how
// each calculation clamps.
TEST(SliderGeometry, TheThumbSitsWhereTheValuePutsItAlongTheTrack) {
  auto slider = kit::Slider::make(kit::makeRect(10, 300, 223, 43));
  slider.setMaximumValue(100);
  const auto& node = static_cast<const kit::SliderNode&>(*slider.node());
  struct Row {
    float value;
    float left;
  };
  // The thumb is 23 wide, so it can travel 223 - 23 = 200 points, and value 50 of 100 puts its
  // left edge at 100. -5 and 500 stop at the ends.
  for (const Row r : {Row{0, 0}, Row{50, 100}, Row{100, 200}, Row{-5, 0}, Row{500, 200}}) {
    slider.setValue(r.value);
    const kit::Rect thumb = node.thumbRect();
    EXPECT_EQ(thumb.minX(), r.left) << r.value;
    EXPECT_EQ(thumb.size, kit::SliderNode::kDefaultThumbSize);
    EXPECT_EQ(thumb.minY(), 10) << "centred across the bar";
  }
  EXPECT_EQ(node.travel(), 200);
}

TEST(SegmentedGeometry, SegmentsShareTheWidthAndTheEndsTakeWhatIsBeyond) {
  auto control = kit::SegmentedControl::make(kit::makeRect(0, 0, 200, 30), {"Buttons", "Slide"});
  const auto& node = static_cast<const kit::SegmentedControlNode&>(*control.node());
  struct Row {
    float x;
    long segment;
  };
  // Two segments share 200 points, 100 each. The boundary at 100 belongs to the right one.
  for (const Row r : {Row{0, 0}, Row{99, 0}, Row{100, 1}, Row{199, 1}, Row{-20, 0}, Row{260, 1}})
    EXPECT_EQ(node.segmentAt(r.x), r.segment) << r.x;
  EXPECT_EQ(node.segmentRect(1), kit::makeRect(100, 0, 100, 30));
  // An index past the last segment gives an empty rectangle, and a control without segments
  // answers -1 for a touch.
  EXPECT_EQ(node.segmentRect(2), kit::Rect{});
  EXPECT_EQ(static_cast<const kit::SegmentedControlNode&>(*kit::SegmentedControl::make({}, {}).node()).segmentAt(5), -1);
}

TEST(PickerGeometry, WheelOffsetsAndRowsAgree) {
  using Node = kit::PickerViewNode;
  for (long row : {0L, 1L, 17L, 34L}) EXPECT_EQ(Node::rowAtOffset(Node::offsetForRow(row), 35), row);
  // An offset goes to the nearest row: 0.4 of a row stays on 0, 0.6 goes on to 1. The result is
  // held within 0 to 34 for 35 rows.
  EXPECT_EQ(Node::rowAtOffset(Node::kRowHeight * 0.4f, 35), 0);
  EXPECT_EQ(Node::rowAtOffset(Node::kRowHeight * 0.6f, 35), 1);
  EXPECT_EQ(Node::rowAtOffset(-500, 35), 0);
  EXPECT_EQ(Node::rowAtOffset(1e6f, 35), 34);
  // With no rows the answer is 0, not -1, so a caller cannot tell an empty wheel by it.
  EXPECT_EQ(Node::rowAtOffset(100, 0), 0);
}

TEST(PickerGeometry, AFlatPickerSpansItsFrameAMetalOneInsetsItsWheels) {
  auto picker = kit::PickerView::make(kit::makeRect(0, 100, 320, 216));
  auto& node = static_cast<kit::PickerViewNode&>(*picker.node());
  EXPECT_EQ(node.wheelFrame(0, 1), kit::makeRect(12, 10, 296, 196));
  // Two wheels share 296 points less a gap of 6, so each is 145 wide and the second starts at 12 +
  // 145 + 6 = 163.
  EXPECT_EQ(node.wheelFrame(1, 2).minX(), 12 + (296 - 6) / 2.0f + 6);
  EXPECT_EQ(node.componentAt(100, 2), 0);
  EXPECT_EQ(node.componentAt(200, 2), 1);
  EXPECT_EQ(node.wheelRadius(1), 98);
  EXPECT_EQ(node.selectionBand(), kit::makeRect(0, 86, 320, kit::PickerViewNode::kRowHeight));

  // The background colour switches the same node to the flat look: no inset and no gap, so two
  // wheels take 160 points each and the radius is half of 216.
  picker.setBackgroundColor(kit::Color::white());
  EXPECT_TRUE(node.isFlat());
  EXPECT_EQ(node.wheelFrame(1, 2), kit::makeRect(160, 0, 160, 216));
  EXPECT_EQ(node.wheelRadius(2), 108);
}

}  // namespace
