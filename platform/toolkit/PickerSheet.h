// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A picker presented as a sheet over the screen: a navigation bar with Cancel, and a list below it that
// scrolls. It takes every touch while it is up; its own cancel closes it and changes nothing else.
#include "platform/core/Geometry.h"
#include "platform/toolkit/ViewControllerBase.h"

namespace kit {

class PickerSheet : public ViewControllerBase {
 public:
  virtual void cancel() = 0;
  // The height of its list, in points.
  [[nodiscard]] virtual float contentHeight() const = 0;
  // A tap at `p` (screen points) on its list scrolled by `scroll` points.
  virtual void tapList(Point p, float scroll) = 0;
};

}  // namespace kit
