// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Screenshots as plain RGB pixels, and the comparisons the end-to-end test makes with them: how far two
// screens differ over a band (allowing for a sideways shake), and how much bright text a band holds.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace e2e {

struct Image {
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgb;  // 3 bytes a pixel, rows without padding

  [[nodiscard]] bool empty() const { return width <= 0 || height <= 0; }
  // Reads a PNG; an empty image (and the reason in `error`) when it cannot.
  static Image fromPng(const std::filesystem::path& file, std::string* error = nullptr);
  bool writePng(const std::filesystem::path& file) const;
};

// A rectangle of pixels.
struct Region {
  int x = 0, y = 0, width = 0, height = 0;
};
Region whole(const Image& image);

// The share (0..1) of the pixels of `region` where `a` and `b` differ visibly (by more than a sixth of the
// range in some channel), with `b` moved `shift` pixels to the right; 1 when the region does not fit
// either image. Two renderings of one screen differ nowhere; one other letter in a name differs in a few
// percent of the name's band.
double difference(const Image& a, const Image& b, const Region& region, int shift = 0);

struct Match {
  double difference = 1;
  int shift = 0;
};
// The smallest difference for shifts from -maxShift to maxShift.
Match bestMatch(const Image& a, const Image& b, const Region& region, int maxShift);

// Pixels of `region` brighter than `level` (0..255) in every channel.
int brightPixels(const Image& image, const Region& region, int level);
// Pixels of `region` that are not black; an all-black screen shows nothing.
int litPixels(const Image& image, const Region& region);

}  // namespace e2e
