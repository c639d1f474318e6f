#pragma once

#include <cstdint>

class Bitmap;

// An outer or inner glow, as a text's outline: the picture's coverage
// blurred by a box blur run `quality` times, multiplied by strength and
// coloured, under the picture (outer) or inside it (inner).
struct Glow {
  uint32_t color = 0;  // 0xRRGGBB
  double alpha = 1;
  double blurX = 0, blurY = 0;  // box widths in pixels
  double strength = 1;
  bool inner = false;
  int quality = 3;

  // Applies the glow to bmp in place.
  void applyTo(Bitmap& bmp) const;
};
