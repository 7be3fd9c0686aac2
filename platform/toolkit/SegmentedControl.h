// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <string>
#include <vector>

#include "platform/toolkit/Control.h"

namespace kit {

struct SegmentedControlNode : ControlNode {
  [[nodiscard]] ViewKind kind() const override { return ViewKind::SegmentedControl; }
  [[nodiscard]] ControlEvent primaryEvent() const override { return ControlEvent::ValueChanged; }
  std::vector<std::string> titles;
  long selected = -1;  // -1: no segment

  // The segments share the width equally; `segmentAt` is the one under `x` (its own coordinates),
  // the nearest end one beyond them, -1 when there are none.
  [[nodiscard]] Rect segmentRect(long index) const;
  [[nodiscard]] long segmentAt(float x) const;

  // Selects the segment under the finger as it lands; drawn pressed until it lifts (ControlNode's end of a touch).
  bool touchBegan(const Touch& touch) override;
};

class SegmentedControl : public ControlOf<SegmentedControlNode, ViewKind::SegmentedControl> {
 public:
  using ViewOf::ViewOf;
  static constexpr long kNoSegment = -1;
  static SegmentedControl make(Rect frame, std::vector<std::string> titles);
  [[nodiscard]] long selectedSegmentIndex() const { return get(&SegmentedControlNode::selected, kNoSegment); }
  void setSelectedSegmentIndex(long index);  // from code: reports nothing
  [[nodiscard]] long numberOfSegments() const { return m_node ? static_cast<long>(n()->titles.size()) : 0; }
  [[nodiscard]] std::vector<std::string> titles() const { return get(&SegmentedControlNode::titles); }
  // A user's touch on a segment (or -1): selects it and reports a change.
  void userSelected(long index);
};

}  // namespace kit
