// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Where the alert box and its buttons lie, in screen points: their size follows the alert's text as Pango
// sets it. The drawing uses it, and so does the touch router, through the kit::AlertButtonLocator each host
// gives it (alertButtonAt of alertLayout).
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "platform/toolkit/AlertView.h"
#include "platform/core/Geometry.h"
#include "platform/toolkit/SheetLayout.h"

namespace render {

class RenderCache;

namespace sheet {

// The picker sheets and the wheel are the toolkit's: their geometry is too.
using namespace kit::sheet;

// --- Alerts ---------------------------------------------------------------------------------------------
inline constexpr float kAlertWidth = 284;
inline constexpr float kAlertPadding = 16;
inline constexpr float kAlertButtonHeight = 43;
inline constexpr float kAlertButtonGap = 8;
inline constexpr float kAlertTitleSize = 18;
inline constexpr float kAlertMessageSize = 16;
inline constexpr float kAlertButtonTextSize = 18;

struct AlertLayout {
  kit::Rect box;
  kit::Rect title;    // empty when there is no title
  kit::Rect message;  // empty when there is no message
  std::vector<kit::Rect> buttons;  // by button index: the cancel button (index 0) first, when there is one
  bool buttonsInRow = false;       // two buttons side by side; otherwise stacked
};

// Text is measured with `cache` (a temporary context when null).
AlertLayout alertLayout(const kit::AlertView& alert, RenderCache* cache = nullptr);
// The button index under `p`, or -1.
long alertButtonAt(const AlertLayout& layout, kit::Point p);

}  // namespace sheet
}  // namespace render
