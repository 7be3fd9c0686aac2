// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Pango text in a box: the layout's width is the box's, with wrapping and an ellipsis where the text
// does not fit its lines.
#include <optional>
#include <string>

#include "Painter.h"
#include "RenderCache.h"

namespace render {

enum class VerticalAlign { Top, Center };

struct TextShadow {
  kit::Color color;
  kit::Point offset;
};

// The style a text in `box` is shaped in: the box's width unless the style gives one, and for a text of
// any number of lines the box's height.
TextStyle styleInBox(TextStyle style, kit::Rect box);
// Notes `text` as drawn in the cache, and as clipped when it is cut short or taller than `box`.
void noteShown(RenderCache& cache, const std::string& text, const ShapedText& shaped, kit::Rect box);

// The size the text takes, in points (its logical extents), in the user's language.
kit::Size textSize(RenderCache& cache, const std::string& text, const TextStyle& style);

// Draws `text` in `box` (box width as layout width unless the style gives one), in the user's language
// (kit::translated): a text the catalogue does not hold is drawn as it is. A text that does not fit its
// box (cut short with an ellipsis, or taller than the box) is noted in the cache (clippedTexts).
void drawText(Painter& p, const std::string& text, TextStyle style, kit::Rect box, kit::Color color,
              VerticalAlign valign = VerticalAlign::Center, std::optional<TextShadow> shadow = std::nullopt);
// The same for words that are not ours to translate (a contact's name, an index letter).
void drawTextAsIs(Painter& p, const std::string& text, TextStyle style, kit::Rect box, kit::Color color,
                  VerticalAlign valign = VerticalAlign::Center, std::optional<TextShadow> shadow = std::nullopt);

// `text` as drawText draws it in `box`, then squeezed vertically towards y = 0 of the user space by
// `squeeze` (0 < squeeze <= 1: a wheel's row turned away), at `alpha`. The text is drawn once unsqueezed
// at the target's scale into a picture the cache keeps, and the picture is shown squeezed (bilinear
// filtering), or copied onto whole pixels where the squeeze is under half a pixel; unsqueezed, or on a
// target turned or skewed, it is drawText's own drawing.
void drawTextSqueezed(Painter& p, const std::string& text, TextStyle style, kit::Rect box, kit::Color color,
                      double squeeze, float alpha = 1);

// Draws the picture drawTextSqueezed would show of `text` into the cache, without drawing anything on the
// target: for a row about to come into view. True when a new picture was drawn (false when it was there,
// or none is used for it).
bool prepareTextSqueezed(Painter& p, const std::string& text, TextStyle style, kit::Rect box, kit::Color color);

}  // namespace render
