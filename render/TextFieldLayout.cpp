// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/core/Translation.h"
#include "TextFieldLayout.h"

#include <pango/pango.h>

#include <algorithm>

namespace render {

namespace {

// Points kept free after the text's end, so that a caret standing there stays inside the text
// area.
constexpr float kCaretRoom = 3;

// No width and left alignment: the text is laid out at its natural length, and layoutTextField
// aligns or scrolls it by moving x.
TextStyle fieldStyle(const kit::Look& look) {
  TextStyle s;
  s.family = look.fontFamily;
  s.size = look.fontSize;
  s.bold = look.bold;
  s.lines = 1;
  s.alignment = kit::TextAlignment::Left;
  s.width = -1;
  return s;
}

}  // namespace

float TextFieldLayout::xOf(std::size_t index) const {
  if (!shaped.layout) return x;
  // Indices count bytes of `shown`; one past the end is held to the end.
  index = std::min(index, shown.size());
  PangoRectangle pos;
  pango_layout_index_to_pos(shaped.layout, static_cast<int>(index), &pos);
  return x + float(pos.x * shaped.scale / PANGO_SCALE);
}

TextFieldLayout layoutTextField(RenderCache& cache, const kit::TextFieldNode& field, bool withComposition) {
  TextFieldLayout l;
  const kit::Rect bounds = kit::makeRect(0, 0, field.frame.size.width, field.frame.size.height);
  l.textArea = kit::makeRect(bounds.minX() + 8, bounds.minY(), std::max(0.0f, bounds.size.width - 16), bounds.size.height);
  // std::string::insert throws for a position past the end, so the caret is held to the text's
  // length first.
  const std::size_t caret = std::min(field.caret, field.text.size());
  std::string withPreedit = field.text;
  const std::string_view preedit = field.editing && withComposition ? field.preedit : std::string_view();
  withPreedit.insert(caret, preedit);
  l.placeholder = withPreedit.empty();
  l.shown = l.placeholder ? kit::translated(field.placeholder) : withPreedit;  // the user's words as they are
  // A space stands in for an empty text, so that the layout still has a line to measure and
  // centre.
  l.shaped = cache.shaped(l.shown.empty() ? " " : l.shown, fieldStyle(field.look));
  const kit::Size size = l.shaped.size();
  const kit::TextAlignment alignment = field.look.alignment;
  l.x = l.textArea.minX();
  // A placeholder in a field being edited stays at the left edge whatever the alignment.
  if (!l.placeholder || !field.editing) {
    if (alignment == kit::TextAlignment::Center) l.x += (l.textArea.size.width - size.width) / 2;
    if (alignment == kit::TextAlignment::Right) l.x += l.textArea.size.width - size.width;
  }
  // While editing, a text longer than the field shows its end, unless the caret stands further left:
  // then the caret is at the field's left edge.
  if (field.editing && !l.placeholder && size.width + kCaretRoom > l.textArea.size.width) {
    // With an area from 8 to 108 and a text 150 wide, x becomes 108 - 3 - 150 = -45. A caret 20
    // points into the text would then stand at -25, so x moves right by 33 and the caret lands at
    // 8.
    l.x = l.textArea.maxX() - kCaretRoom - size.width;
    const float caretX = l.xOf(caret + preedit.size());
    if (caretX < l.textArea.minX()) l.x += l.textArea.minX() - caretX;
  }
  l.y = (bounds.size.height - size.height) / 2;
  return l;
}

std::size_t caretIndexAt(RenderCache& cache, const kit::TextFieldNode& field, kit::Point local) {
  if (field.text.empty()) return 0;
  // Laid out without the composition, so that the index found counts in field.text.
  const TextFieldLayout l = layoutTextField(cache, field, false);
  const double layoutX = (local.x - l.x) / l.shaped.scale * PANGO_SCALE;
  int index = 0, trailing = 0;
  pango_layout_xy_to_index(l.shaped.layout, static_cast<int>(layoutX), 0, &index, &trailing);
  std::size_t at = static_cast<std::size_t>(std::max(0, index));
  // Past the middle of a character, the caret goes after it.
  for (; trailing > 0 && at < field.text.size(); --trailing) at = kit::nextCaretPosition(field.text, at);
  return std::min(at, field.text.size());
}

}  // namespace render
