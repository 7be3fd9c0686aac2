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

// The size the text takes, in points (its logical extents).
kit::Size textSize(RenderCache& cache, const std::string& text, const TextStyle& style);

// Draws `text` in `box` (box width as layout width unless the style gives one).
void drawText(Painter& p, const std::string& text, TextStyle style, kit::Rect box, kit::Color color,
              VerticalAlign valign = VerticalAlign::Center, std::optional<TextShadow> shadow = std::nullopt);

}  // namespace render
