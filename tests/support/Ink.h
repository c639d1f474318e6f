#pragma once

#include <algorithm>

#include "platform/display/Bitmap.h"

// Where a bitmap has visible pixels (alpha above a threshold).
struct Ink {
  int left = -1, top = -1, right = -1, bottom = -1;  // inclusive; −1 when nothing shows
  int count = 0;

  bool any() const { return count > 0; }

  static Ink of(const Bitmap& b, uint32_t minAlpha = 64) {
    Ink ink;
    for (int y = 0; y < b.height(); ++y)
      for (int x = 0; x < b.width(); ++x) {
        if ((b.pixel(x, y) >> 24) < minAlpha) continue;
        if (!ink.count++) ink.left = ink.right = x, ink.top = ink.bottom = y;
        ink.left = std::min(ink.left, x), ink.right = std::max(ink.right, x);
        ink.top = std::min(ink.top, y), ink.bottom = std::max(ink.bottom, y);
      }
    return ink;
  }
};
