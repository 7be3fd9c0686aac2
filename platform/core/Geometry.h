// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Points, sizes, rectangles and colours of the toolkit. Coordinates are points (floats), origin top left.

namespace kit {

struct Point {
  float x = 0, y = 0;
  bool operator==(const Point&) const = default;
};

struct Size {
  float width = 0, height = 0;
  bool operator==(const Size&) const = default;
};

struct Rect {
  Point origin;
  Size size;
  bool operator==(const Rect&) const = default;

  [[nodiscard]] float minX() const { return origin.x; }
  [[nodiscard]] float minY() const { return origin.y; }
  [[nodiscard]] float maxX() const { return origin.x + size.width; }
  [[nodiscard]] float maxY() const { return origin.y + size.height; }
  [[nodiscard]] Point center() const { return {origin.x + size.width / 2, origin.y + size.height / 2}; }
  [[nodiscard]] bool contains(Point p) const {
    return p.x >= minX() && p.x < maxX() && p.y >= minY() && p.y < maxY();
  }
};

inline Rect makeRect(float x, float y, float w, float h) { return Rect{{x, y}, {w, h}}; }

// Straight (not premultiplied) RGBA, each channel 0..1.
struct Color {
  float r = 0, g = 0, b = 0, a = 1;
  bool operator==(const Color&) const = default;

  static Color clearColor() { return {0, 0, 0, 0}; }
  static Color black() { return {0, 0, 0, 1}; }
  static Color white() { return {1, 1, 1, 1}; }
};

}  // namespace kit
