// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The views of a screen under a bar of the system's along its top (the status bar): those pinned to the
// top move down below it, as far as the views that stay where they are (on the bottom edge, centred)
// leave them room. On a short screen the top of a panel moves less than the whole bar, so that its lower
// views still clear the buttons on the bottom edge.
#include <vector>

#include "platform/toolkit/View.h"

namespace kit {

// Whether `v` moves with the top inset: its top margin and its height are fixed (it hangs from the top edge).
[[nodiscard]] bool followsTopInset(const View& v);

// How far the views of one screen or panel `width` points wide (`views`, its subviews, laid out as if there
// were no inset) that follow the inset move down under an inset of `inset` points: all of it where there
// is room; else as far as keeps them a few points clear of the views that stay below them, and at least
// so far that none lies under the bar. Hidden views count: they may show without another layout.
[[nodiscard]] float topInsetShift(const std::vector<View>& views, float width, float inset);

}  // namespace kit
