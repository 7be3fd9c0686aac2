// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Where a text field's text lies in the field: the one measure both its drawing and the pointer's
// caret placement use, so a click lands between the characters drawn there.
#include <cstddef>
#include <string>

#include "RenderCache.h"
#include "platform/toolkit/TextField.h"

namespace render {

struct TextFieldLayout {
  std::string shown;    // the text with the input method's composition at the caret, or the placeholder
  bool placeholder = false;
  ShapedText shaped;    // `shown`, one unbounded line
  float x = 0, y = 0;   // its top left corner in the field's coordinates
  kit::Rect textArea;   // the part of the field text shows in (it is clipped to it)

  // The x of the caret position `index` (a byte offset into `shown`) in the field's coordinates.
  [[nodiscard]] float xOf(std::size_t index) const;
};

// `withComposition`: the input method's composition shown at the caret (when the field is being edited).
TextFieldLayout layoutTextField(RenderCache& cache, const kit::TextFieldNode& field, bool withComposition = true);

// The caret position in the field's text nearest `local` (the field's coordinates).
std::size_t caretIndexAt(RenderCache& cache, const kit::TextFieldNode& field, kit::Point local);

}  // namespace render
